#pragma once

#include <jni.h>

#include <map>
#include <memory>
#include <string>

#include "engine/ads/AdSdk.h"
#include "engine/ads/MainThreadQueue.h"

namespace engine::ads {

/// The ad SDK and review flow on the phone: each call goes to a static method of the Java class
/// io.ketu.Native.AdBridge (android/src), with the activity first where the SDK needs one; its results
/// come back through AdBridge.onAdEvent on any Java thread, are queued, and reach the ad objects' handlers
/// on the game's main thread in Update. Built only for Android.
///
/// Every ad object gets a handle (1, 2, ...); handle 0 is the SDK itself. An object that is destroyed
/// tells the Java side to drop its ad, and late events for its handle are dropped here.
class JniAdSdk final : public AdSdk, public ReviewFlow {
public:
    /// `vm` outlives the SDK; `activity` is a local or global reference to the game's activity.
    JniAdSdk(JavaVM* vm, jobject activity);
    ~JniAdSdk() override;
    JniAdSdk(const JniAdSdk&) = delete;
    JniAdSdk& operator=(const JniAdSdk&) = delete;

    void SetiOSAppPauseOnBackground(bool) override {}
    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    void Initialize(std::function<void()> done) override;
    std::unique_ptr<BannerView> CreateBanner(const std::string& unitId, BannerSize size,
                                             BannerPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
    std::unique_ptr<RewardedAd> CreateRewarded(const std::string& unitId) override;
    void LoadAppOpen(const std::string& unitId, Orientation orientation,
                     std::function<void(std::unique_ptr<AppOpenAd>, const AdError*)> done) override;
    void Update(double gameTime) override;

    void RequestReviewFlow(std::function<void(bool, const std::string&, const ReviewInfo&)> done) override;
    void LaunchReviewFlow(const ReviewInfo& info, std::function<void(bool, const std::string&)> done) override;

    /// One event from Java (any thread).
    struct Event {
        int handle = 0;
        std::string name;
        AdError error;
        AdValue value;
    };
    /// Where an ad object receives its events (main thread).
    using Receiver = std::function<void(const Event&)>;

    // For the ad objects.
    int Register(Receiver receiver);
    void Unregister(int handle);
    void Load(int handle, const char* format, const std::string& unitId);
    bool IsLoaded(int handle);
    void Show(int handle);

private:
    JNIEnv* Env();
    void CallVoid(const char* name, const char* signature, ...);
    static void JNICALL OnAdEvent(JNIEnv* env, jclass, jint handle, jstring event, jint code, jstring message,
                                  jstring currency, jlong valueMicros);
    void Dispatch(const Event& event);

    JavaVM* vm_;
    jobject activity_ = nullptr;  // global reference
    jclass bridge_ = nullptr;     // global reference
    bool childDirected_ = false;
    int nextHandle_ = 1;
    std::map<int, Receiver> receivers_;
    std::function<void()> initialized_;
    std::function<void(bool, const std::string&, const ReviewInfo&)> reviewInfo_;
    std::function<void(bool, const std::string&)> reviewDone_;
    MainThreadQueue queue_;
    static JniAdSdk* live_;  // the one that receives onAdEvent
};

}  // namespace engine::ads
