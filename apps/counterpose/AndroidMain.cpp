// The phone build only: hooks the game to the Java side of the app over the JVM that SDL runs it in.
#include <SDL.h>
#include <SDL_system.h>
#include <jni.h>

#include <memory>
#include <string>

#include "engine/ads/AdPlatform.h"
#include "engine/ads/android/JniAdSdk.h"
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

}  // namespace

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
