#pragma once

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/ads/AdSdk.h"

namespace engine::ads {

/// How the simulated ad network behaves. Every draw comes from `seed`, so a run repeats.
struct DesktopAdSettings {
    double fill = 1.0;                  ///< chance that a load succeeds, 0..1
    double latency = 0.5;               ///< seconds of game time from a load request to its answer, >= 0
    unsigned long long seed = 0;        ///< seeds the fill draws
    double interstitialCloseAfter = 3;  ///< seconds before the interstitial's close button shows
    double rewardedLength = 5;          ///< seconds of the rewarded video; the reward and the close come at its end
    double appOpenCloseAfter = 1;       ///< seconds before the app-open ad can be left
    double autoCloseAfter = -1;         ///< seconds after which a shown full-screen ad closes itself (< 0: never)
};

/// The full-screen formats the simulation draws.
enum class FullScreenKind { Interstitial, Rewarded, AppOpen };

/// What the simulated SDK puts on the screen: at most one full-screen ad over the game (with its
/// countdown and close button) and the banner strip at the bottom.
struct FullScreenDisplay {
    FullScreenKind kind = FullScreenKind::Interstitial;
    double shownAt = 0;     ///< game time of the show
    double closableAt = 0;  ///< game time from which the close button shows
    bool rewarded = false;  ///< the rewarded video played to its end
};

/// The desktop ad SDK: a network that fills a request with the chance `fill` after `latency` seconds
/// (error 3 "No fill." otherwise), and a display of one full-screen ad at a time that a person closes
/// with its close button (or that closes itself after `autoCloseAfter`). Events are raised on the main
/// thread from Update, and from Show for the opening.
class DesktopAdSdk final : public AdSdk {
public:
    explicit DesktopAdSdk(DesktopAdSettings settings = {});
    ~DesktopAdSdk() override;

    /// Replaces the settings (and restarts the draws from their seed).
    void Configure(const DesktopAdSettings& settings);
    const DesktopAdSettings& Settings() const { return settings_; }

    void SetiOSAppPauseOnBackground(bool) override {}
    void SetRequestConfiguration(const RequestConfiguration& configuration) override { config_ = configuration; }
    void Initialize(std::function<void()> done) override;
    std::unique_ptr<BannerView> CreateBanner(const std::string& unitId, BannerSize size,
                                             BannerPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
    std::unique_ptr<RewardedAd> CreateRewarded(const std::string& unitId) override;
    void LoadAppOpen(const std::string& unitId, Orientation orientation,
                     std::function<void(std::unique_ptr<AppOpenAd>, const AdError*)> done) override;
    void Update(double gameTime) override;

    /// The full-screen ad on screen, or nothing.
    const std::optional<FullScreenDisplay>& FullScreen() const { return display_; }
    /// Whether the close button of the shown ad is up at game time `now`.
    bool CloseShown(double now) const { return display_ && now >= display_->closableAt; }
    /// The close button: closes the shown ad once its button is up; false when there was nothing to close.
    bool PressClose(double now);
    /// A loaded banner is on screen.
    bool BannerShown() const;
    /// Load requests made so far, by unit id (what a test of retries counts).
    int LoadRequests(const std::string& unitId) const;

    // The simulated ad objects reach the network through these.
    struct Ad;
    int Register(Ad* ad);
    void Unregister(int id);
    void RequestLoad(int id);
    bool StartShow(int id, FullScreenKind kind);

private:
    struct Pending {
        double due;
        int adId;  ///< 0: an app-open request
        bool filled;
        std::function<void(std::unique_ptr<AppOpenAd>, const AdError*)> appOpenDone;
    };
    void Close();
    bool Draw();
    Ad* Find(int id) const;

    DesktopAdSettings settings_;
    RequestConfiguration config_;
    std::mt19937_64 rng_;
    std::map<int, Ad*> ads_;
    int nextId_ = 1;
    std::vector<Pending> pending_;
    std::map<std::string, int> requests_;
    std::optional<FullScreenDisplay> display_;
    int displayAd_ = 0;
    std::function<void()> initDone_;
};

/// The desktop's review flow: the request and the launch each complete a moment later, successfully
/// unless an error name is set (the store's own dialog is not drawn).
class DesktopReviewFlow final : public ReviewFlow {
public:
    std::string requestError;  ///< non-empty: the request fails with this error name
    std::string launchError;   ///< non-empty: the launch fails with this error name
    double delay = 0.2;        ///< seconds of game time each step takes

    void RequestReviewFlow(std::function<void(bool, const std::string&, const ReviewInfo&)> done) override;
    void LaunchReviewFlow(const ReviewInfo& info, std::function<void(bool, const std::string&)> done) override;
    void Update(double gameTime) override;

private:
    struct Step {
        double due;
        std::function<void()> finish;
    };
    std::vector<Step> steps_;
};

}  // namespace engine::ads
