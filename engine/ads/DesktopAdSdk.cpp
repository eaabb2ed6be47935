/*
 * Simulates an ad network in game time, with repeatable fills and no real requests. Ad objects
 * register themselves under an id; a load queues an answer that Update delivers once its latency
 * has passed, and a show fills the single full-screen slot until Close empties it. Ads are tracked
 * by raw pointer but looked up again by id before each event, so one destroyed in the meantime is
 * skipped. Update has to run regularly, since answers, rewards and automatic closing all happen
 * there.
 */
#include "engine/ads/DesktopAdSdk.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine::ads {

// What every simulated ad object shares: its id with the network and its events.
struct DesktopAdSdk::Ad {
    virtual ~Ad() = default;
    std::string unitId;
    // True from a filled answer until the ad is shown or loaded again.
    bool loaded = false;
    virtual void Loaded() = 0;
    virtual void FailedToLoad(const AdError& error) = 0;
    virtual void Opened() {}
    virtual void Closed() {}
    virtual void Rewarded() {}
};

namespace {

const AdError kNoFill{3, "No fill."};

template <class F, class... A>
void Raise(const F& f, const A&... a) {
    // Handlers are optional; calling an empty std::function would throw std::bad_function_call.
    if (f) f(a...);
}

// Each simulated ad belongs to the SDK that made it and must not outlive it. The load half every loadable
// format shares:
template <class Format>
class DesktopLoadable : public Format, public DesktopAdSdk::Ad {
public:
    DesktopLoadable(DesktopAdSdk& sdk, std::string unit) : sdk_(sdk) {
        unitId = std::move(unit);
        id_ = sdk_.Register(this);
    }
    // Takes the pointer out of the SDK's table, so answers still queued for this id find nothing
    // and are dropped.
    ~DesktopLoadable() override { sdk_.Unregister(id_); }
    void Load() override { sdk_.RequestLoad(id_); }
    void Loaded() override {
        loaded = true;
        Raise(this->OnAdLoaded);
    }
    void FailedToLoad(const AdError& e) override { Raise(this->OnAdFailedToLoad, e); }

protected:
    DesktopAdSdk& sdk_;
    int id_;
};

// A loadable format the network's display shows full screen.
template <class Format, FullScreenKind Kind>
class DesktopFullScreen : public DesktopLoadable<Format> {
public:
    using DesktopLoadable<Format>::DesktopLoadable;
    bool IsLoaded() const override { return this->loaded; }
    // A refusal is silent here: StartShow's false is ignored and no event is raised.
    void Show() override { this->sdk_.StartShow(this->id_, Kind); }
    void Opened() override { Raise(this->OnAdOpening); }
    void Closed() override { Raise(this->OnAdClosed); }
};

using DesktopBanner = DesktopLoadable<BannerView>;
using DesktopInterstitial = DesktopFullScreen<InterstitialAd, FullScreenKind::Interstitial>;

class DesktopRewarded final : public DesktopFullScreen<RewardedAd, FullScreenKind::Rewarded> {
public:
    using DesktopFullScreen::DesktopFullScreen;
    void Rewarded() override { Raise(OnUserEarnedReward); }
};

class DesktopAppOpen final : public AppOpenAd, public DesktopAdSdk::Ad {
public:
    DesktopAppOpen(DesktopAdSdk& sdk, std::string unit) : sdk_(sdk) {
        unitId = std::move(unit);
        // The object is made only after a filled answer, so it starts out loaded and has no load
        // step of its own.
        loaded = true;
        id_ = sdk_.Register(this);
    }
    ~DesktopAppOpen() override { sdk_.Unregister(id_); }
    void Show() override {
        // StartShow clears the flag, so a second Show ends here; a loaded ad refused by StartShow
        // means the screen is taken.
        if (!loaded) {
            Raise(OnAdFailedToPresentFullScreenContent, AdError{4, "The ad was shown already."});
        } else if (!sdk_.StartShow(id_, FullScreenKind::AppOpen)) {
            Raise(OnAdFailedToPresentFullScreenContent, AdError{1, "Another ad is showing."});
        }
    }
    void Loaded() override {}
    void FailedToLoad(const AdError&) override {}
    void Opened() override {
        Raise(OnAdDidPresentFullScreenContent);
        Raise(OnAdDidRecordImpression);
        // The value is in micros, so 1000 stands for 0.001 US dollars.
        Raise(OnPaidEvent, AdValue{"USD", 1000});
    }
    void Closed() override { Raise(OnAdDidDismissFullScreenContent); }

private:
    DesktopAdSdk& sdk_;
    int id_;
};

}  // namespace

DesktopAdSdk::DesktopAdSdk(DesktopAdSettings settings) { Configure(settings); }

DesktopAdSdk::~DesktopAdSdk() = default;

void DesktopAdSdk::Configure(const DesktopAdSettings& settings) {
    settings_ = settings;
    // Draws lie in [0, 1) and are compared with "less than", so a fill of 0 fills no request and a
    // fill of 1 fills all of them.
    settings_.fill = std::clamp(settings_.fill, 0.0, 1.0);
    settings_.latency = std::max(0.0, settings_.latency);
    // Reseeding restarts the sequence of draws, even when the settings are unchanged.
    rng_.seed(settings_.seed);
}

// Only stores the callback; the next Update runs it. A second call before then replaces the first
// callback.
void DesktopAdSdk::Initialize(std::function<void()> done) { initDone_ = std::move(done); }

std::unique_ptr<BannerView> DesktopAdSdk::CreateBanner(const std::string& unitId, BannerSize, BannerPosition) {
    return std::make_unique<DesktopBanner>(*this, unitId);
}

std::unique_ptr<InterstitialAd> DesktopAdSdk::CreateInterstitial(const std::string& unitId) {
    return std::make_unique<DesktopInterstitial>(*this, unitId);
}

std::unique_ptr<RewardedAd> DesktopAdSdk::CreateRewarded(const std::string& unitId) {
    return std::make_unique<DesktopRewarded>(*this, unitId);
}

void DesktopAdSdk::LoadAppOpen(const std::string& unitId, Orientation,
                               std::function<void(std::unique_ptr<AppOpenAd>, const AdError*)> done) {
    // Counted when asked for, whether or not the request is later filled.
    requests_[unitId] += 1;
    // The unit rides along in the callback: the ad is made when the answer comes.
    pending_.push_back({Time::GameTimeExact() + settings_.latency, 0, Draw(),
                        [this, unitId, done = std::move(done)](std::unique_ptr<AppOpenAd>, const AdError* error) {
                            if (error) {
                                if (done) done(nullptr, error);
                                return;
                            }
                            if (done) done(std::make_unique<DesktopAppOpen>(*this, unitId), nullptr);
                        }});
}

bool DesktopAdSdk::Draw() {
    // One draw per request, in request order: the same seed fills the same requests.
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    return uniform(rng_) < settings_.fill;
}

int DesktopAdSdk::Register(Ad* ad) {
    // Ids are handed out in increasing order and not reused, so a late answer can't reach a newer
    // ad.
    const int id = nextId_++;
    ads_[id] = ad;
    return id;
}

void DesktopAdSdk::Unregister(int id) {
    ads_.erase(id);
    // Destroying the ad on screen also frees the full-screen slot; otherwise later shows would be
    // refused. No closed event is raised in this case.
    if (displayAd_ == id) {
        display_.reset();
        displayAd_ = 0;
    }
}

DesktopAdSdk::Ad* DesktopAdSdk::Find(int id) const {
    auto it = ads_.find(id);
    return it == ads_.end() ? nullptr : it->second;
}

void DesktopAdSdk::RequestLoad(int id) {
    Ad* ad = Find(id);
    if (!ad) return;
    requests_[ad->unitId] += 1;
    // A reload gives up the current ad at once: until the new answer arrives it can't be shown,
    // and a banner disappears.
    ad->loaded = false;
    // The fill is decided now and delivered later: a request at 10.0 with a latency of 0.5 is
    // answered by the first Update at or after 10.5.
    pending_.push_back({Time::GameTimeExact() + settings_.latency, id, Draw(), {}});
}

bool DesktopAdSdk::StartShow(int id, FullScreenKind kind) {
    Ad* ad = Find(id);
    // Needs a live, loaded ad and a free screen; a refusal changes nothing, so the ad stays loaded
    // for another try.
    if (!ad || !ad->loaded || display_) return false;
    // A show uses up the load, so the same ad needs a new one before it can be shown again.
    ad->loaded = false;
    const double now = Time::GameTimeExact();
    double closeAfter = settings_.interstitialCloseAfter;
    if (kind == FullScreenKind::Rewarded) closeAfter = settings_.rewardedLength;
    if (kind == FullScreenKind::AppOpen) closeAfter = settings_.appOpenCloseAfter;
    // A negative wait counts as zero, making the ad closable from the start.
    display_ = FullScreenDisplay{kind, now, now + std::max(0.0, closeAfter), false};
    displayAd_ = id;
    // Raised last, so a handler that queries the SDK already sees the ad on screen.
    ad->Opened();
    return true;
}

bool DesktopAdSdk::PressClose(double now) {
    if (!CloseShown(now)) return false;
    Close();
    return true;
}

void DesktopAdSdk::Close() {
    // The id is saved and the slot emptied before the event, so a closed handler can start another
    // show straight away.
    const int id = displayAd_;
    display_.reset();
    displayAd_ = 0;
    if (Ad* ad = Find(id)) ad->Closed();
}

bool DesktopAdSdk::BannerShown() const {
    for (auto& [id, ad] : ads_) {
        // Any loaded banner counts, since banners have no show step.
        if (dynamic_cast<const DesktopBanner*>(ad) && ad->loaded) return true;
    }
    return false;
}

int DesktopAdSdk::LoadRequests(const std::string& unitId) const {
    auto it = requests_.find(unitId);
    return it == requests_.end() ? 0 : it->second;
}

void DesktopAdSdk::Update(double gameTime) {
    if (initDone_) {
        // The callback is moved out and the member cleared before the call, so a handler may call
        // Initialize again without its new callback being lost.
        auto done = std::move(initDone_);
        initDone_ = nullptr;
        done();
    }
    // Answers that are due, in request order (handlers may request again: those wait for later).
    std::vector<Pending> due;
    // Entries still waiting move to the front and due ones to the back, both keeping their order.
    // The small tolerance lets an entry through when rounding leaves the time a hair short.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [gameTime](const Pending& p) { return p.due > gameTime + 1e-9; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    // The due entries have left the queue before any handler runs, so a handler that adds requests
    // can't disturb the loop below.
    pending_.erase(split, pending_.end());
    for (Pending& p : due) {
        // Id 0 marks an app-open request, which has no ad object yet; its own callback makes one
        // or passes on the error.
        if (p.adId == 0) {
            if (p.filled) {
                p.appOpenDone(nullptr, nullptr);
            } else {
                p.appOpenDone(nullptr, &kNoFill);
            }
            continue;
        }
        // Looked up only now, because an earlier handler in this same loop may have destroyed the
        // ad.
        Ad* ad = Find(p.adId);
        if (!ad) continue;
        if (p.filled) {
            ad->Loaded();
        } else {
            ad->FailedToLoad(kNoFill);
        }
    }
    if (!display_) return;
    // The rewarded video ends: the reward, and the close button with it.
    if (display_->kind == FullScreenKind::Rewarded && !display_->rewarded && gameTime >= display_->closableAt) {
        // Set before the event so the reward is given once per show, however many frames the ad
        // stays up.
        display_->rewarded = true;
        if (Ad* ad = Find(displayAd_)) ad->Rewarded();
    }
    // The slot is tested again because the reward handler may have closed or destroyed the ad. A
    // negative setting turns automatic closing off, and it never comes before the ad is closable:
    // a setting of 2 on an ad closable after 5 closes it at 5.
    if (display_ && settings_.autoCloseAfter >= 0 &&
        gameTime >= std::max(display_->shownAt + settings_.autoCloseAfter, display_->closableAt)) {
        Close();
    }
}

void DesktopReviewFlow::RequestReviewFlow(std::function<void(bool, const std::string&, const ReviewInfo&)> done) {
    // The outcome is copied at request time, so changing requestError later affects only later
    // requests. An empty error means success.
    std::string error = requestError;
    steps_.push_back({Time::GameTimeExact() + delay, [done = std::move(done), error] {
                          if (done) done(error.empty(), error, ReviewInfo{error.empty() ? "desktop" : ""});
                      }});
}

void DesktopReviewFlow::LaunchReviewFlow(const ReviewInfo&, std::function<void(bool, const std::string&)> done) {
    std::string error = launchError;
    steps_.push_back({Time::GameTimeExact() + delay, [done = std::move(done), error] {
                          if (done) done(error.empty(), error);
                      }});
}

void DesktopReviewFlow::Update(double gameTime) {
    std::vector<Step> due;
    // Same scheme as the SDK's Update: due steps are taken out before they run, so a completion
    // that launches the next step queues it for a later Update.
    auto split = std::stable_partition(steps_.begin(), steps_.end(),
                                       [gameTime](const Step& s) { return s.due > gameTime + 1e-9; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(steps_.end()));
    steps_.erase(split, steps_.end());
    for (Step& s : due) s.finish();
}

}  // namespace engine::ads
