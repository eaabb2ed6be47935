/*
 * Turns ad and review requests into calls on static Java methods and carries the answers back as
 * events. An ad object registers a receiver, gets a handle, and names its ad to Java by that
 * handle from load to destruction. Java answers through OnAdEvent, which copies the event and
 * queues it; Update then runs Dispatch, which finds the receiver by handle, or the stored callback
 * by event name for handle 0. Without regular calls to Update no result arrives. Ad objects keep a
 * reference to the SDK, so it must outlive them.
 */
#include "engine/ads/android/JniAdSdk.h"

#include <cstdarg>
#include <type_traits>
#include <utility>

#include "engine/core/Log.h"

namespace engine::ads {

namespace {

constexpr const char* kBridgeClass = "io/ketu/Native/AdBridge";
constexpr const char* kLoad = "(Landroid/app/Activity;ILjava/lang/String;Ljava/lang/String;)V";

// Copies the string, since the characters belong to the JVM and must be released; a null string,
// or characters the JVM could not provide, gives an empty text.
std::string Text(JNIEnv* env, jstring s) {
    if (!s) return "";
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string text = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(s, chars);
    return text;
}

// A Java exception is logged and cleared: the ad step fails, the game goes on.
bool Cleared(JNIEnv* env, const char* what) {
    // With an exception pending most JNI calls are not allowed, so callers check here before they
    // go on; on true the result of the failed call must not be used.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    Log(std::string("ads: the Java side failed in ") + what);
    return true;
}

class JniBanner final : public BannerView {
public:
    JniBanner(JniAdSdk& sdk, std::string unitId) : sdk_(sdk), unitId_(std::move(unitId)) {
        handle_ = sdk_.Register([this](const JniAdSdk::Event& e) {
            // Handlers are looked up when the event comes, so they may be set after creation. Only
            // one name matches, so if its handler destroys this banner, the tests that follow read
            // just `e`, which the queued call owns.
            if (e.name == "loaded" && OnAdLoaded) OnAdLoaded();
            if (e.name == "failedToLoad" && OnAdFailedToLoad) OnAdFailedToLoad(e.error);
            if (e.name == "opening" && OnAdOpening) OnAdOpening();
            if (e.name == "closed" && OnAdClosed) OnAdClosed();
        });
    }
    ~JniBanner() override { sdk_.Unregister(handle_); }
    void Load() override { sdk_.Load(handle_, "banner", unitId_); }

private:
    JniAdSdk& sdk_;
    std::string unitId_;
    int handle_ = 0;
};

// Interstitial and rewarded ads: the same life, the rewarded one earns a reward too.
template <class Base>
class JniFullScreen final : public Base {
public:
    JniFullScreen(JniAdSdk& sdk, const char* format, std::string unitId)
        : sdk_(sdk), format_(format), unitId_(std::move(unitId)) {
        handle_ = sdk_.Register([this](const JniAdSdk::Event& e) {
            if (e.name == "loaded" && this->OnAdLoaded) this->OnAdLoaded();
            if (e.name == "failedToLoad" && this->OnAdFailedToLoad) this->OnAdFailedToLoad(e.error);
            if (e.name == "opening" && this->OnAdOpening) this->OnAdOpening();
            if (e.name == "closed" && this->OnAdClosed) this->OnAdClosed();
            // For other bases this branch is not compiled, so they need no OnUserEarnedReward
            // member.
            if constexpr (std::is_same_v<Base, RewardedAd>) {
                if (e.name == "earnedReward" && this->OnUserEarnedReward) this->OnUserEarnedReward();
            }
        });
    }
    ~JniFullScreen() override { sdk_.Unregister(handle_); }
    void Load() override { sdk_.Load(handle_, format_, unitId_); }
    bool IsLoaded() const override { return sdk_.IsLoaded(handle_); }
    void Show() override { sdk_.Show(handle_); }

private:
    JniAdSdk& sdk_;
    const char* format_;
    std::string unitId_;
    int handle_ = 0;
};

class JniAppOpen final : public AppOpenAd {
public:
    JniAppOpen(JniAdSdk& sdk, int handle) : sdk_(sdk), handle_(handle) {}
    ~JniAppOpen() override { sdk_.Unregister(handle_); }
    void Show() override { sdk_.Show(handle_); }
    void Receive(const JniAdSdk::Event& e) {
        if (e.name == "closed" && OnAdDidDismissFullScreenContent) OnAdDidDismissFullScreenContent();
        if (e.name == "failedToShow" && OnAdFailedToPresentFullScreenContent)
            OnAdFailedToPresentFullScreenContent(e.error);
        if (e.name == "opening" && OnAdDidPresentFullScreenContent) OnAdDidPresentFullScreenContent();
        if (e.name == "impression" && OnAdDidRecordImpression) OnAdDidRecordImpression();
        if (e.name == "paid" && OnPaidEvent) OnPaidEvent(e.value);
    }

private:
    JniAdSdk& sdk_;
    int handle_;
};

}  // namespace

// The Java callback is static and carries no instance, so it finds the SDK here; the latest one
// built to the end wins.
JniAdSdk* JniAdSdk::live_ = nullptr;

JniAdSdk::JniAdSdk(JavaVM* vm, jobject activity) : vm_(vm) {
    JNIEnv* env = Env();
    // If the constructor returns early, bridge_ stays null and later calls into Java do nothing.
    if (!env) return;
    activity_ = env->NewGlobalRef(activity);
    jclass local = env->FindClass(kBridgeClass);
    if (Cleared(env, "FindClass AdBridge") || !local) return;
    // FindClass gives a local reference that ends with the native frame; the global one stays
    // usable for later calls and on other threads.
    bridge_ = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    // The signature must mirror OnAdEvent's parameters after the class: int, string, int, string,
    // string, long.
    const JNINativeMethod methods[] = {
        {const_cast<char*>("onAdEvent"),
         const_cast<char*>("(ILjava/lang/String;ILjava/lang/String;Ljava/lang/String;J)V"),
         reinterpret_cast<void*>(&JniAdSdk::OnAdEvent)}};
    env->RegisterNatives(bridge_, methods, 1);
    Cleared(env, "RegisterNatives onAdEvent");
    live_ = this;
}

JniAdSdk::~JniAdSdk() {
    // A later SDK may have taken over the events, and it must keep them.
    if (live_ == this) live_ = nullptr;
    if (JNIEnv* env = Env()) {
        if (bridge_) env->DeleteGlobalRef(bridge_);
        if (activity_) env->DeleteGlobalRef(activity_);
    }
}

// A JNIEnv belongs to one thread, so it is fetched for each call and not stored.
JNIEnv* JniAdSdk::Env() {
    JNIEnv* env = nullptr;
    if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
    // SDL's game thread is attached already; anything else attaches once and stays attached.
    if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    return env;
}

// The arguments pass through C varargs unchecked, so their types and order must match `signature`
// exactly; callers cast to jint and jboolean for that.
void JniAdSdk::CallVoid(const char* name, const char* signature, ...) {
    JNIEnv* env = Env();
    if (!env || !bridge_) return;
    jmethodID method = env->GetStaticMethodID(bridge_, name, signature);
    if (Cleared(env, name) || !method) return;
    va_list args;
    va_start(args, signature);
    env->CallStaticVoidMethodV(bridge_, method, args);
    va_end(args);
    Cleared(env, name);
}

// Only remembered here and sent with Initialize, so it must be set before that call.
void JniAdSdk::SetRequestConfiguration(const RequestConfiguration& configuration) {
    childDirected_ = configuration.tagForChildDirectedTreatment;
}

void JniAdSdk::Initialize(std::function<void()> done) {
    initialized_ = std::move(done);
    CallVoid("initialize", "(Landroid/app/Activity;Z)V", activity_, static_cast<jboolean>(childDirected_));
}

int JniAdSdk::Register(Receiver receiver) {
    // Handles count up and are not reused, so a late event for a destroyed ad cannot reach a newer
    // one.
    const int handle = nextHandle_++;
    receivers_[handle] = std::move(receiver);
    return handle;
}

void JniAdSdk::Unregister(int handle) {
    receivers_.erase(handle);
    CallVoid("destroy", "(I)V", static_cast<jint>(handle));
}

void JniAdSdk::Load(int handle, const char* format, const std::string& unitId) {
    JNIEnv* env = Env();
    if (!env) return;
    jstring f = env->NewStringUTF(format);
    jstring unit = env->NewStringUTF(unitId.c_str());
    CallVoid("load", kLoad, activity_, static_cast<jint>(handle), f, unit);
    // Local references are otherwise freed only when native code returns to Java, so a
    // long-running game loop has to drop them before they pile up.
    env->DeleteLocalRef(f);
    env->DeleteLocalRef(unit);
}

bool JniAdSdk::IsLoaded(int handle) {
    JNIEnv* env = Env();
    if (!env || !bridge_) return false;
    jmethodID method = env->GetStaticMethodID(bridge_, "isLoaded", "(I)Z");
    if (Cleared(env, "isLoaded") || !method) return false;
    const jboolean loaded = env->CallStaticBooleanMethod(bridge_, method, static_cast<jint>(handle));
    // The exception check comes first: after a throw the returned value means nothing.
    return !Cleared(env, "isLoaded") && loaded;
}

void JniAdSdk::Show(int handle) {
    CallVoid("show", "(Landroid/app/Activity;I)V", activity_, static_cast<jint>(handle));
}

std::unique_ptr<BannerView> JniAdSdk::CreateBanner(const std::string& unitId, BannerSize, BannerPosition) {
    return std::make_unique<JniBanner>(*this, unitId);
}

std::unique_ptr<InterstitialAd> JniAdSdk::CreateInterstitial(const std::string& unitId) {
    return std::make_unique<JniFullScreen<InterstitialAd>>(*this, "interstitial", unitId);
}

std::unique_ptr<RewardedAd> JniAdSdk::CreateRewarded(const std::string& unitId) {
    return std::make_unique<JniFullScreen<RewardedAd>>(*this, "rewarded", unitId);
}

void JniAdSdk::LoadAppOpen(const std::string& unitId, Orientation,
                           std::function<void(std::unique_ptr<AppOpenAd>, const AdError*)> done) {
    // The ad object exists from the load on; it is handed over once it has loaded.
    auto ad = std::make_shared<std::unique_ptr<JniAppOpen>>();
    // std::function needs a copyable callable, so the unique_ptr sits behind a shared_ptr that
    // copies of the receiver share. The handle is not known until Register returns, so the failure
    // path takes it from the event. The error pointer is valid only during the call.
    const int handle = Register([this, ad, done = std::move(done)](const Event& e) mutable {
        if (e.name == "loaded" && done) {
            auto call = std::move(done);
            call(std::move(*ad), nullptr);
        } else if (e.name == "failedToLoad" && done) {
            auto call = std::move(done);
            Unregister(e.handle);
            call(nullptr, &e.error);
        }
    });
    *ad = std::make_unique<JniAppOpen>(*this, handle);
    JniAppOpen* raw = ad->get();
    // After the load the same handle carries the shown ad's events.
    Receiver loading = std::move(receivers_[handle]);
    // `raw` stays valid while this receiver is registered, because the ad's destructor removes it.
    receivers_[handle] = [raw, loading = std::move(loading)](const Event& e) mutable {
        if (e.name == "loaded" || e.name == "failedToLoad") {
            if (loading) loading(e);
            return;
        }
        raw->Receive(e);
    };
    Load(handle, "appOpen", unitId);
}

void JniAdSdk::RequestReviewFlow(std::function<void(bool, const std::string&, const ReviewInfo&)> done) {
    reviewInfo_ = std::move(done);
    CallVoid("requestReview", "(Landroid/app/Activity;)V", activity_);
}

void JniAdSdk::LaunchReviewFlow(const ReviewInfo& info, std::function<void(bool, const std::string&)> done) {
    reviewDone_ = std::move(done);
    JNIEnv* env = Env();
    if (!env) return;
    jstring token = env->NewStringUTF(info.token.c_str());
    CallVoid("launchReview", "(Landroid/app/Activity;Ljava/lang/String;)V", activity_, token);
    env->DeleteLocalRef(token);
}

void JNICALL JniAdSdk::OnAdEvent(JNIEnv* env, jclass, jint handle, jstring event, jint code, jstring message,
                                 jstring currency, jlong valueMicros) {
    JniAdSdk* sdk = live_;
    if (!sdk) return;
    // The Java strings are valid only on this thread during this call, so everything is copied
    // before queueing.
    Event e;
    e.handle = handle;
    e.name = Text(env, event);
    e.error = AdError{code, Text(env, message)};
    e.value = AdValue{Text(env, currency), valueMicros};
    sdk->queue_.Post([sdk, e = std::move(e)] { sdk->Dispatch(e); });
}

void JniAdSdk::Update(double) { queue_.Drain(); }

void JniAdSdk::Dispatch(const Event& e) {
    if (e.handle != 0) {
        auto it = receivers_.find(e.handle);
        if (it == receivers_.end()) return;  // its object is gone
        Receiver receiver = it->second;      // a handler may destroy its own object
        receiver(e);
        return;
    }
    // The exchange empties the slot before the callback runs, so a callback may start the next
    // request without having its new callback wiped.
    if (e.name == "initialized" && initialized_) std::exchange(initialized_, nullptr)();
    // Success reuses the message field to carry the review info, whose token LaunchReviewFlow
    // hands back to Java.
    if (e.name == "reviewInfo" && reviewInfo_)
        std::exchange(reviewInfo_, nullptr)(true, "", ReviewInfo{e.error.message});
    if (e.name == "reviewInfoFailed" && reviewInfo_) std::exchange(reviewInfo_, nullptr)(false, e.error.message, {});
    if (e.name == "reviewDone" && reviewDone_) std::exchange(reviewDone_, nullptr)(true, "");
    if (e.name == "reviewFailed" && reviewDone_) std::exchange(reviewDone_, nullptr)(false, e.error.message);
}

}  // namespace engine::ads
