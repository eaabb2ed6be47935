#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/ads/AdSdk.h"
#include "engine/ads/MainThreadQueue.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

/// The ad client on the hub's child "AD": initialises the SDK, keeps one interstitial and one rewarded ad
/// loaded (reloaded after each show, failed loads retried 5 s apart up to four attempts), shows the
/// banner on request and an app-open ad when the player comes back to the app, and runs the store's
/// review flow. Callers decide when to show what. Whatever the SDK raises, on any thread, reaches the
/// handlers on the main thread through a queue drained every frame. Every load, show, close, reward,
/// failure and review is an event "ad" with "kind" and "what".
class AD : public engine::Component {
public:
    using Clock = std::chrono::system_clock;
    /// An app-open ad older than this is replaced by a fresh load.
    static constexpr std::chrono::hours kOpenAdFreshness{4};

    /// Finish callback of the most recent rewarded show request; may be empty.
    std::function<void(bool)> rewardAdFinish;
    /// The banner; empty when none exists.
    std::unique_ptr<engine::ads::BannerView> bannerView;
    /// Created once before the first frame, reloaded in place.
    std::unique_ptr<engine::ads::InterstitialAd> interstitial;
    std::unique_ptr<engine::ads::RewardedAd> rewardBasedVideo;
    /// The loaded, not yet shown app-open ad; empty when none (shared: it rides through the main-thread
    /// queue on its way in).
    std::shared_ptr<engine::ads::AppOpenAd> ad;
    /// When `ad` finished loading (UTC).
    Clock::time_point loadTime{};
    /// App-open gate: 0 at start, 1 armed, 2 another full-screen screen was just shown.
    int showOtherPop = 0;
    /// Failed loads in a row.
    int InterstitialLoadTimes = 0;
    int RewardLoadTimes = 0;

    /// The ad account's ids (build settings).
    static const std::string appID;
    static const std::string bannerID;
    static const std::string interstitialID;
    static const std::string videoID;
    static const std::string openApp;

    /// True when the interstitial was loaded and its show has begun (whether it is watched is not known).
    bool ShowFullScreenAD();
    /// Stores `finishCall` (may be empty) whether or not an ad is ready; true when the show began.
    /// `finishCall` later gets true when the reward was earned, false when the ad closed.
    bool ShowRewardAD(std::function<void(bool)> finishCall);
    /// Creates and loads the bottom banner unless one exists.
    void ShowBannerAD();
    /// Destroys the banner, if any.
    void RemoveBannerAD();
    /// Starts the review flow on this component.
    void ShowAppReview();
    /// The store's in-app review flow, falling back to the plug-in's rating page when it fails.
    engine::Routine toAppReview();

    // Handlers, main thread only.
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const engine::ads::AdError& error);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleInterstitialSuccessToLoad();
    void HandleInterstitialFailedToLoad(const engine::ads::AdError& error);
    void HandleInterstitialOnAdClosed();
    void HandleInterstitialOnAdOPen();
    void HandleRewardSuccessToLoad();
    void HandleRewardFailedToLoad(const engine::ads::AdError& error);
    void HandleRewardBasedVideoOpen();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoReward();
    void HandleAdDidDismissFullScreenContent();
    void HandleAdFailedToPresentFullScreenContent(const engine::ads::AdError& error);
    void HandleAdDidPresentFullScreenContent();
    void HandleAdDidRecordImpression();
    void HandlePaidEvent(const engine::ads::AdValue& value);

    /// Requests an app-open ad; shows it when it arrives if `needShow`.
    void LoadShowOpenAD(bool needShow);
    void ShowOpenAD();
    /// Shows the held app-open ad when it is fresh, else loads one and shows it on arrival.
    void CheckShowOpenAD();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool pause) override;

private:
    engine::Routine DelayLoadInterstitialAD(float delayTime);
    engine::Routine DelayLoadRewardAD();
    engine::Routine DelaycCallBack();
    engine::Routine DelaycCloseBack();
    /// `handler` wrapped so that, raised on any thread, it runs on the main thread at the next drain.
    template <class... A>
    std::function<void(const A&...)> OnMain(void (AD::*handler)(const A&...));
    std::function<void()> OnMain(void (AD::*handler)());
    /// Reports a show to the plug-in's analytics 0.1 s later.
    void ReportShow(const char* key);

    std::shared_ptr<engine::ads::MainThreadQueue> queue_ = std::make_shared<engine::ads::MainThreadQueue>();
};
