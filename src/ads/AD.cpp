/*
 * Drives the banner, interstitial, rewarded and app-open ads and the review flow through the ad
 * SDK. SDK callbacks are posted to queue_, and Update drains it, so the handlers and the state
 * they change stay on the main thread. Awake preloads the app-open ad, and Start creates the
 * interstitial and rewarded ads, whose close and failure handlers load them again. Showing a
 * full-screen ad sets showOtherPop, which OnApplicationPause reads to decide whether a return to
 * the app may bring up an app-open ad.
 */
#include "ads/AD.h"

#include <nlohmann/json.hpp>

#include "ads/AdUnitIds.h"
#include "ads/LoadRetry.h"
#include "engine/ads/AdPlatform.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Events.h"
#include "game/GlobalHandle.h"
#include "platform/android/NativeCall.h"

const std::string AD::appID = CP_AD_APP_ID;
const std::string AD::bannerID = CP_AD_BANNER_ID;
const std::string AD::interstitialID = CP_AD_INTERSTITIAL_ID;
const std::string AD::videoID = CP_AD_REWARDED_ID;
const std::string AD::openApp = CP_AD_APPOPEN_ID;

namespace {

// Kind and what are written last, so they replace fields of the same name passed by the caller.
void AdEvent(const char* kind, const char* what, nlohmann::json fields = nlohmann::json::object()) {
    fields["kind"] = kind;
    fields["what"] = what;
    engine::Events::Emit("ad", fields);
}

}  // namespace

template <class... A>
std::function<void(const A&...)> AD::OnMain(void (AD::*handler)(const A&...)) {
    // The queue dies with this component and only it drains the queue: a late event never reaches a
    // destroyed client.
    std::weak_ptr<engine::ads::MainThreadQueue> queue = queue_;
    // The arguments are captured by copy: the SDK passes references, which may be gone by the time
    // the queue is drained.
    return [this, queue, handler](const A&... args) {
        if (auto q = queue.lock()) q->Post([this, handler, args...] { (this->*handler)(args...); });
    };
}

// The same route for handlers without arguments. Overload resolution prefers this non-template to
// the template with an empty pack.
std::function<void()> AD::OnMain(void (AD::*handler)()) {
    std::weak_ptr<engine::ads::MainThreadQueue> queue = queue_;
    return [this, queue, handler] {
        if (auto q = queue.lock()) q->Post([this, handler] { (this->*handler)(); });
    };
}

// --- start-up -------------------------------------------------------------------------------------------

void AD::Awake() {
    // The account ids are settings of the build: a wrong one is said once, and the game goes on.
    for (const std::string& line : AdIdProblems(appID, bannerID, interstitialID, videoID, openApp)) engine::Log(line);
    engine::ads::AdSdk& sdk = engine::ads::Sdk();
    sdk.SetiOSAppPauseOnBackground(true);
    sdk.SetRequestConfiguration({.tagForChildDirectedTreatment = false});
    sdk.Initialize([] {});
    // Only preloads; showing is left to OnApplicationPause.
    LoadShowOpenAD(false);
}

// Both ad objects live on and are loaded again after use, so their handlers are attached once,
// here.
void AD::Start() {
    engine::ads::AdSdk& sdk = engine::ads::Sdk();
    interstitial = sdk.CreateInterstitial(interstitialID);
    AdEvent("interstitial", "load");
    interstitial->Load();
    interstitial->OnAdLoaded = OnMain(&AD::HandleInterstitialSuccessToLoad);
    interstitial->OnAdFailedToLoad = OnMain(&AD::HandleInterstitialFailedToLoad);
    interstitial->OnAdClosed = OnMain(&AD::HandleInterstitialOnAdClosed);
    interstitial->OnAdOpening = OnMain(&AD::HandleInterstitialOnAdOPen);

    rewardBasedVideo = sdk.CreateRewarded(videoID);
    AdEvent("rewarded", "load");
    rewardBasedVideo->Load();
    rewardBasedVideo->OnAdLoaded = OnMain(&AD::HandleRewardSuccessToLoad);
    rewardBasedVideo->OnAdFailedToLoad = OnMain(&AD::HandleRewardFailedToLoad);
    rewardBasedVideo->OnAdOpening = OnMain(&AD::HandleRewardBasedVideoOpen);
    rewardBasedVideo->OnAdClosed = OnMain(&AD::HandleRewardBasedVideoClosed);
    rewardBasedVideo->OnUserEarnedReward = OnMain(&AD::HandleRewardBasedVideoReward);
}

void AD::Update() {
    const double now = engine::Time::GameTimeExact();
    engine::ads::Sdk().Update(now);
    engine::ads::Review().Update(now);
    // Drained last, so whatever the two updates above post is handled in this same frame.
    queue_->Drain();
}

// --- showing --------------------------------------------------------------------------------------------

void AD::ReportShow(const char* key) {
    // Copied because the caller's pointer need not last until the delayed call. The lambda
    // captures the name and not `this`, so it can run on the hub after this component is gone.
    std::string name = key;
    auto report = [name] { NativeCall::Instance().PlayEventInfo(name, "0"); };
    if (GlobalHandle* hub = GlobalHandle::Instance()) {
        hub->DelayCall(0.1f, report);
    } else {
        Invoke(0.1f, report);
    }
}

bool AD::ShowFullScreenAD() {
    // Returning false starts no load; the close handler and the delayed retries do that.
    if (!interstitial || !interstitial->IsLoaded()) return false;
    AdEvent("interstitial", "show");
    interstitial->Show();
    // Coming back from this ad is also a return to the app. At 2, that return re-arms the gate
    // instead of putting an app-open ad on top.
    showOtherPop = 2;
    ReportShow("ShowFullAD");
    return true;
}

bool AD::ShowRewardAD(std::function<void(bool)> finishCall) {
    engine::Log("ShowRewardAD");
    // A callback still waiting from an earlier request is replaced, even when this call then
    // returns false.
    rewardAdFinish = std::move(finishCall);
    if (!rewardBasedVideo || !rewardBasedVideo->IsLoaded()) return false;
    AdEvent("rewarded", "show");
    rewardBasedVideo->Show();
    showOtherPop = 2;
    ReportShow("ShowRewardAD");
    return true;
}

void AD::ShowBannerAD() {
    // A failed load leaves the view in place, so asking again does nothing until RemoveBannerAD
    // has cleared it.
    if (bannerView) return;
    engine::Log("ShowBannerAD");
    bannerView = engine::ads::Sdk().CreateBanner(bannerID, engine::ads::BannerSize::SmartBanner,
                                                 engine::ads::BannerPosition::Bottom);
    // The handlers go in before Load, so a result raised straight away still finds them.
    bannerView->OnAdLoaded = OnMain(&AD::HandleOnAdLoaded);
    bannerView->OnAdFailedToLoad = OnMain(&AD::HandleOnAdFailedToLoad);
    bannerView->OnAdOpening = OnMain(&AD::HandleOnAdOpened);
    bannerView->OnAdClosed = OnMain(&AD::HandleOnAdClosed);
    AdEvent("banner", "load");
    bannerView->Load();
}

void AD::RemoveBannerAD() {
    if (!bannerView) return;
    // Banner events already queued may still arrive after this; their handlers do not touch
    // bannerView.
    bannerView.reset();
    AdEvent("banner", "removed");
}

// --- banner handlers ------------------------------------------------------------------------------------

void AD::HandleOnAdLoaded() {
    engine::Log("AD:HandleAdLoaded event received");
    AdEvent("banner", "loaded");
}

void AD::HandleOnAdFailedToLoad(const engine::ads::AdError& error) {
    AdEvent("banner", "load_failed", {{"error", error.ToString()}});
}

void AD::HandleOnAdOpened() {
    engine::Log("AD:HandleAdOpened event received");
    AdEvent("banner", "opened");
}

void AD::HandleOnAdClosed() {
    engine::Log("AD:HandleAdClosed event received");
    AdEvent("banner", "closed");
}

// --- interstitial ---------------------------------------------------------------------------------------

void AD::HandleInterstitialSuccessToLoad() {
    // A success ends the run, so the retry limit counts failures in a row and not in total.
    InterstitialLoadTimes = 0;
    AdEvent("interstitial", "loaded");
}

void AD::HandleInterstitialFailedToLoad(const engine::ads::AdError& error) {
    engine::Log("AD:HandleInterstitialFailedToLoad event received:" + error.ToString());
    // This failure is not counted yet when the event goes out, hence the + 1: the first in a row
    // reports 1.
    AdEvent("interstitial", "load_failed", {{"error", error.ToString()}, {"in_a_row", InterstitialLoadTimes + 1}});
    if (CountFailedLoad(InterstitialLoadTimes)) StartRoutine(DelayLoadInterstitialAD(kAdRetrySeconds));
}

engine::Routine AD::DelayLoadInterstitialAD(float delayTime) {
    co_await engine::WaitSeconds{delayTime};
    AdEvent("interstitial", "load");
    interstitial->Load();
    engine::Log("ReloadDelayLoadInterstitialAD");
}

void AD::HandleInterstitialOnAdClosed() {
    // A shown ad is used up, so the next load starts at once and with a fresh retry count.
    InterstitialLoadTimes = 0;
    AdEvent("interstitial", "closed");
    AdEvent("interstitial", "load");
    interstitial->Load();
}

void AD::HandleInterstitialOnAdOPen() { AdEvent("interstitial", "opened"); }

// --- rewarded -------------------------------------------------------------------------------------------

void AD::HandleRewardSuccessToLoad() {
    RewardLoadTimes = 0;
    AdEvent("rewarded", "loaded");
}

void AD::HandleRewardFailedToLoad(const engine::ads::AdError& error) {
    AdEvent("rewarded", "load_failed", {{"error", error.ToString()}, {"in_a_row", RewardLoadTimes + 1}});
    if (CountFailedLoad(RewardLoadTimes)) StartRoutine(DelayLoadRewardAD());
}

engine::Routine AD::DelayLoadRewardAD() {
    co_await engine::WaitSeconds{kAdRetrySeconds};
    AdEvent("rewarded", "load");
    rewardBasedVideo->Load();
}

void AD::HandleRewardBasedVideoOpen() { AdEvent("rewarded", "opened"); }

void AD::HandleRewardBasedVideoClosed() {
    RewardLoadTimes = 0;
    AdEvent("rewarded", "closed");
    AdEvent("rewarded", "load");
    rewardBasedVideo->Load();
    // Closing and earning the reward each start a one-second wait of their own; the two routines
    // settle through rewardAdFinish which result the caller gets.
    StartRoutine(DelaycCloseBack());
}

void AD::HandleRewardBasedVideoReward() {
    RewardLoadTimes = 0;
    AdEvent("rewarded", "reward");
    StartRoutine(DelaycCallBack());
}

engine::Routine AD::DelaycCallBack() {
    co_await engine::WaitSeconds{1.0f};
    if (!rewardAdFinish) co_return;
    // Cleared before the call, so a callback that asks for the next ad keeps its new one.
    std::function<void(bool)> finish = std::move(rewardAdFinish);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly for
    // the checks that follow.
    rewardAdFinish = nullptr;
    finish(true);
}

engine::Routine AD::DelaycCloseBack() {
    co_await engine::WaitSeconds{1.0f};
    // Empty means the reward has already been reported, or that the caller gave no callback.
    if (!rewardAdFinish) co_return;
    // Calling a copy keeps the running function alive if it calls ShowRewardAD, which overwrites
    // the member.
    std::function<void(bool)> finish = rewardAdFinish;  // stays set: a later reward still reports true
    finish(false);
}

// --- app-open -------------------------------------------------------------------------------------------

void AD::LoadShowOpenAD(bool needShow) {
    engine::Log(std::string("OpenAD:LoadShowOpenAD") + (needShow ? "True" : "False"));
    AdEvent("app_open", "load");
    std::weak_ptr<engine::ads::MainThreadQueue> queue = queue_;
    engine::ads::Sdk().LoadAppOpen(
        openApp, engine::ads::Orientation::Portrait,
        [this, queue, needShow](std::unique_ptr<engine::ads::AppOpenAd> loaded, const engine::ads::AdError* error) {
            auto q = queue.lock();
            if (!q) return;
            // A lambda holding a shared_ptr can be copied, one holding the unique_ptr could not.
            std::shared_ptr<engine::ads::AppOpenAd> held(loaded.release());
            // The error is reached through a pointer that may not outlive this callback, so its
            // text is copied before posting.
            std::string message = error ? error->message : "";
            const bool failed = error != nullptr;
            q->Post([this, held, message, failed, needShow] {
                // A result with neither error nor ad also counts as failed. An ad held from before
                // stays, because the return comes before the assignment.
                if (failed || !held) {
                    engine::Log("Failed to load the ad. (reason: " + message + ")");
                    AdEvent("app_open", "load_failed", {{"error", message}});
                    return;
                }
                // A newer load replaces the one held.
                ad = held;
                loadTime = engine::ads::UtcNow();
                AdEvent("app_open", "loaded");
                if (needShow) ShowOpenAD();
            });
        });
}

void AD::ShowOpenAD() {
    engine::Log("OpenAD:ShowOpenAD");
    if (!ad) return;
    ad->OnAdDidDismissFullScreenContent = OnMain(&AD::HandleAdDidDismissFullScreenContent);
    ad->OnAdFailedToPresentFullScreenContent = OnMain(&AD::HandleAdFailedToPresentFullScreenContent);
    ad->OnAdDidPresentFullScreenContent = OnMain(&AD::HandleAdDidPresentFullScreenContent);
    ad->OnAdDidRecordImpression = OnMain(&AD::HandleAdDidRecordImpression);
    ad->OnPaidEvent = OnMain(&AD::HandlePaidEvent);
    AdEvent("app_open", "show");
    ad->Show();
    showOtherPop = 2;
}

void AD::CheckShowOpenAD() {
    // An ad loaded at 10:00 is shown until just before 14:00; from then on a new one is requested.
    // The stale one stays in `ad` until the new one arrives.
    if (ad && engine::ads::UtcNow() - loadTime < kOpenAdFreshness) {
        ShowOpenAD();
    } else {
        LoadShowOpenAD(true);
    }
}

void AD::OnApplicationPause(bool pause) {
    if (pause) return;
    engine::Log("OpenAD:OnApplicationPause:" + std::to_string(showOtherPop));
    // The gate starts at 0, so the first return sets it to 1 and the second may show an ad.
    // Showing sets it to 2, the return from that ad sets it back to 1, and the return after that
    // may show again.
    if (showOtherPop == 1) {
        CheckShowOpenAD();
    } else {
        // The launch, or the return from another full-screen screen: only arm the gate.
        showOtherPop = 1;
    }
}

void AD::HandleAdDidDismissFullScreenContent() {
    engine::Log("Closed app open ad");
    AdEvent("app_open", "closed");
    // Destroying the ad is possible here because the handler runs from the queue and not inside
    // the ad's own callback. The load that follows has the next ad ready for a later return.
    ad.reset();
    LoadShowOpenAD(false);
}

void AD::HandleAdFailedToPresentFullScreenContent(const engine::ads::AdError& error) {
    engine::Log("Failed to present the ad (reason: " + error.message + ")");
    AdEvent("app_open", "present_failed", {{"error", error.message}});
    // Nothing is loaded here; with `ad` empty, the next return that finds the gate at 1 requests
    // one and shows it on arrival.
    ad.reset();
}

void AD::HandleAdDidPresentFullScreenContent() {
    engine::Log("Displayed app open ad");
    AdEvent("app_open", "opened");
}

void AD::HandleAdDidRecordImpression() {
    engine::Log("Recorded ad impression");
    AdEvent("app_open", "impression");
}

void AD::HandlePaidEvent(const engine::ads::AdValue& value) {
    engine::Log("Received paid event. (currency: " + value.currencyCode + ", value: " + std::to_string(value.value));
    AdEvent("app_open", "paid", {{"currency", value.currencyCode}, {"value", value.value}});
}

// --- review ---------------------------------------------------------------------------------------------

void AD::ShowAppReview() { StartRoutine(toAppReview()); }

engine::Routine AD::toAppReview() {
    // What the flow's completions hand back (they may arrive on another thread, so through the queue).
    struct Step {
        bool done = false;
        bool ok = false;
        std::string error;
        engine::ads::ReviewInfo info;
    };
    // Shared with the completion, so the result has somewhere to go even if this routine has ended
    // by then.
    auto request = std::make_shared<Step>();
    std::weak_ptr<engine::ads::MainThreadQueue> queue = queue_;
    AdEvent("review", "request");
    engine::ads::Review().RequestReviewFlow(
        [queue, request](bool ok, const std::string& error, const engine::ads::ReviewInfo& info) {
            // `done` is set together with the results and on the main thread, so the waiting loop
            // never sees half a step.
            if (auto q = queue.lock()) q->Post([request, ok, error, info] { *request = {true, ok, error, info}; });
        });
    while (!request->done) co_await engine::NextFrame{};
    if (!request->ok) {
        engine::Log("Review:requestFlowOperation:" + request->error);
        AdEvent("review", "request_failed", {{"error", request->error}});
        AdEvent("review", "rate_page");
        NativeCall::Instance().NativeToRate();
        // Without a ReviewInfo there is nothing to launch, so the rating page ends the flow.
        co_return;
    }
    auto launch = std::make_shared<Step>();
    AdEvent("review", "launch");
    // Launching needs the info from the request, which is why the two steps run one after the
    // other, each with its own Step.
    engine::ads::Review().LaunchReviewFlow(request->info, [queue, launch](bool ok, const std::string& error) {
        if (auto q = queue.lock()) q->Post([launch, ok, error] { *launch = {true, ok, error, {}}; });
    });
    while (!launch->done) co_await engine::NextFrame{};
    // A failed launch also opens the rating page, but then carries on to the end of the routine.
    if (!launch->ok) {
        engine::Log("Review:launchFlowOperation:" + launch->error);
        AdEvent("review", "launch_failed", {{"error", launch->error}});
        AdEvent("review", "rate_page");
        NativeCall::Instance().NativeToRate();
    }
    engine::Log("Review:open review over !");
    AdEvent("review", "done");
    // The next return to the app re-arms the gate and shows no ad, as after a full-screen ad.
    showOtherPop = 2;
}
