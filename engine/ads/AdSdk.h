#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine::ads {

/// Why a load or a show failed, as the SDK reports it.
struct AdError {
    int code = 0;
    std::string message;
    /// The text form the game logs ("code 3: No fill.").
    std::string ToString() const { return "code " + std::to_string(code) + ": " + message; }
};

/// What an impression earned (a paid event): the currency and the value in micros.
struct AdValue {
    std::string currencyCode;
    long long value = 0;
};

/// The request configuration installed before initialisation.
struct RequestConfiguration {
    bool tagForChildDirectedTreatment = false;
};

/// The banner formats the game asks for (full-width smart banner at the bottom of the screen).
enum class BannerSize { SmartBanner };
enum class BannerPosition { Bottom };
enum class Orientation { Portrait };

// Every ad object below raises its events through the std::function members it carries. An SDK may raise
// them on any thread: whoever attaches a handler forwards it to the main thread if it touches game state.

/// A banner view; it shows itself once loaded and stays until destroyed (its object's end).
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void Load() = 0;
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
};

/// An interstitial, reloaded in place after each show.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    /// Starts the show of a loaded ad (nothing otherwise).
    virtual void Show() = 0;
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
};

/// A rewarded ad, reloaded in place after each show.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    std::function<void()> OnUserEarnedReward;
};

/// A loaded app-open ad; shown at most once.
class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    virtual void Show() = 0;
    std::function<void()> OnAdDidDismissFullScreenContent;
    std::function<void(const AdError&)> OnAdFailedToPresentFullScreenContent;
    std::function<void()> OnAdDidPresentFullScreenContent;
    std::function<void()> OnAdDidRecordImpression;
    std::function<void(const AdValue&)> OnPaidEvent;
};

/// The mobile ad SDK: banner, interstitial, rewarded and app-open formats. The Android binding and the
/// desktop simulation implement it; the game's ad client is the only caller.
class AdSdk {
public:
    virtual ~AdSdk() = default;
    /// iOS only: pause the app while a full-screen ad is up (no effect elsewhere).
    virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    /// Starts the SDK; `done` runs when it is ready.
    virtual void Initialize(std::function<void()> done) = 0;
    virtual std::unique_ptr<BannerView> CreateBanner(const std::string& unitId, BannerSize size,
                                                     BannerPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
    virtual std::unique_ptr<RewardedAd> CreateRewarded(const std::string& unitId) = 0;
    /// Requests an app-open ad; `done` gets the ad, or nothing and the error.
    virtual void LoadAppOpen(const std::string& unitId, Orientation orientation,
                             std::function<void(std::unique_ptr<AppOpenAd>, const AdError*)> done) = 0;
    /// Called once a frame from the main thread with the game time; a real SDK has nothing to do, a
    /// simulated one advances its network and display.
    virtual void Update(double /*gameTime*/) {}
};

/// What a successful review request hands to the launch.
struct ReviewInfo {
    std::string token;
};

/// The store's in-app review flow: request the review information, then launch the flow with it.
/// Completions may arrive on any thread.
class ReviewFlow {
public:
    virtual ~ReviewFlow() = default;
    /// `done(ok, errorName, info)`; errorName names the error code when not ok.
    virtual void RequestReviewFlow(std::function<void(bool, const std::string&, const ReviewInfo&)> done) = 0;
    /// `done(ok, errorName)`.
    virtual void LaunchReviewFlow(const ReviewInfo& info, std::function<void(bool, const std::string&)> done) = 0;
    virtual void Update(double /*gameTime*/) {}
};

}  // namespace engine::ads
