// The phone build only: hooks the game to the Java side of the app over the JVM that SDL runs it in.
#include <SDL.h>
#include <SDL_system.h>
#include <jni.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "engine/ads/AdPlatform.h"
#include "engine/ads/android/JniAdSdk.h"
#include "engine/ui/Screen.h"
#include "platform/android/JniBridge.h"

namespace app {

namespace {

// The ad SDK object serves the review flow too; the context owns both, so the flow only forwards.
class ReviewThrough final : public engine::ads::ReviewFlow {
public:
    explicit ReviewThrough(engine::ads::JniAdSdk& sdk) : sdk_(sdk) {}
    void RequestReviewFlow(
        std::function<void(bool, const std::string&, const engine::ads::ReviewInfo&)> done) override {
        sdk_.RequestReviewFlow(std::move(done));
    }
    void LaunchReviewFlow(const engine::ads::ReviewInfo& info,
                          std::function<void(bool, const std::string&)> done) override {
        sdk_.LaunchReviewFlow(info, std::move(done));
    }

private:
    engine::ads::JniAdSdk& sdk_;
};

// The window's insets (system bars, display cutout) as the activity last reported them, in pixels:
// left, top, right, bottom. Written on Android's UI thread, read on the game's.
std::mutex gInsetsMutex;
std::array<int, 4> gInsets{};
bool gInsetsKnown = false;

}  // namespace

void ApplyAndroidSafeArea() {
    std::array<int, 4> in{};
    {
        std::lock_guard<std::mutex> lock(gInsetsMutex);
        if (!gInsetsKnown) return;
        in = gInsets;
    }
    // Every frame: a new surface size resets the screen's safe area to the whole screen.
    const glm::vec2 size = engine::Screen::Size();
    const float w = std::max(1.0f, size.x - static_cast<float>(in[0] + in[2]));
    const float h = std::max(1.0f, size.y - static_cast<float>(in[1] + in[3]));
    engine::Screen::SetSafeArea({static_cast<float>(in[0]), static_cast<float>(in[3]), w, h});
}

void InstallAndroidServices() {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    JavaVM* vm = nullptr;
    if (!env || env->GetJavaVM(&vm) != JNI_OK || !vm) return;
    // The plug-in (io.ketu.Native.NativeCall) and the activity GamePlayer publishes.
    JniBridge::Install(vm);
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    auto sdk = std::make_unique<engine::ads::JniAdSdk>(vm, activity);
    engine::ads::SetReviewFlow(std::make_unique<ReviewThrough>(*sdk));
    engine::ads::SetSdk(std::move(sdk));
    if (activity) env->DeleteLocalRef(activity);
}

}  // namespace app

extern "C" JNIEXPORT void JNICALL Java_io_ketu_Native_GamePlayer_nativeSafeInsets(JNIEnv*, jclass, jint left, jint top,
                                                                                  jint right, jint bottom) {
    // Insets beyond any screen are a fault of the caller: keep the last good ones.
    constexpr jint kMax = 16384;
    for (jint v : {left, top, right, bottom}) {
        if (v < 0 || v > kMax) return;
    }
    std::lock_guard<std::mutex> lock(app::gInsetsMutex);
    app::gInsets = {left, top, right, bottom};
    app::gInsetsKnown = true;
}
