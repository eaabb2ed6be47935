/*
 * Drives the ad client through fake ads, with no real network behind it. The fixture installs a
 * fake SDK and a recording bridge, adds the AD component, and then advances the engine by hand at
 * 60 frames a second. A test raises an event on the ad the fake last created, runs frames until
 * the client has had its turn, and reads the client's fields or the calls recorded by the bridge.
 * Two tests need no engine: one checks the failure counter, the other the form of ad ids.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "ads/AD.h"
#include "ads/AdUnitIds.h"
#include "ads/LoadRetry.h"
#include "engine/ads/AdPlatform.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "platform/android/NativeCall.h"
#include "support/FreshContext.h"

namespace {

using engine::ads::AdError;

// An SDK whose ads are loaded or not as the test says and raise their events when the test says.
struct FakeInterstitial final : engine::ads::InterstitialAd {
    // Only counts. No event follows, so the test decides whether a load succeeded or failed by
    // raising that event itself.
    void Load() override { ++loads; }
    bool IsLoaded() const override { return loaded; }
    // One load is good for one show. Neither an opened nor a closed event is raised here; a test
    // that needs the close calls OnAdClosed.
    void Show() override { loaded = false; }
    int loads = 0;
    bool loaded = false;
};
struct FakeRewarded final : engine::ads::RewardedAd {
    void Load() override { ++loads; }
    bool IsLoaded() const override { return loaded; }
    void Show() override { loaded = false; }
    int loads = 0;
    bool loaded = false;
};
struct FakeBanner final : engine::ads::BannerView {
    void Load() override {}
};
// Initialize and LoadAppOpen drop their callbacks, so nothing in these tests may wait for either
// to complete.
struct FakeSdk final : engine::ads::AdSdk {
    void SetiOSAppPauseOnBackground(bool) override {}
    void SetRequestConfiguration(const engine::ads::RequestConfiguration&) override {}
    void Initialize(std::function<void()>) override {}
    std::unique_ptr<engine::ads::BannerView> CreateBanner(const std::string&, engine::ads::BannerSize,
                                                          engine::ads::BannerPosition) override {
        ++banners;
        return std::make_unique<FakeBanner>();
    }
    // The caller owns the ad and the fake keeps only a plain pointer to the latest one. It is
    // valid as long as the client holds that ad.
    std::unique_ptr<engine::ads::InterstitialAd> CreateInterstitial(const std::string&) override {
        auto ad = std::make_unique<FakeInterstitial>();
        interstitial = ad.get();
        return ad;
    }
    std::unique_ptr<engine::ads::RewardedAd> CreateRewarded(const std::string&) override {
        auto ad = std::make_unique<FakeRewarded>();
        rewarded = ad.get();
        return ad;
    }
    void LoadAppOpen(const std::string&, engine::ads::Orientation,
                     std::function<void(std::unique_ptr<engine::ads::AppOpenAd>, const AdError*)>) override {}
    FakeInterstitial* interstitial = nullptr;
    FakeRewarded* rewarded = nullptr;
    int banners = 0;
};
// Fails at one of two stages: with requestOk false the request itself fails, with true the request
// succeeds and the launch fails. Both callbacks run at once, inside the call.
struct FailingReview final : engine::ads::ReviewFlow {
    void RequestReviewFlow(
        std::function<void(bool, const std::string&, const engine::ads::ReviewInfo&)> done) override {
        done(requestOk, requestOk ? "" : "PLAY_STORE_NOT_FOUND", {});
    }
    void LaunchReviewFlow(const engine::ads::ReviewInfo&, std::function<void(bool, const std::string&)> done) override {
        done(false, "INVALID_REQUEST");
    }
    bool requestOk = false;
};

class AdClient : public ::testing::Test {
protected:
    // The SDK and the bridge must be in place before the component is added. The plain pointers
    // are taken before the move, because the unique_ptr is empty afterwards. The closing frame
    // gives the component its first turn, so a test begins with the ads created.
    AdClient() {
        auto owned = std::make_unique<FakeSdk>();
        sdk = owned.get();
        engine::ads::SetSdk(std::move(owned));
        auto b = std::make_unique<DesktopBridge>();
        bridge = b.get();
        NativeCall::Instance().SetBridge(std::move(b));
        client = engine.GetScene().CreateGameObject("AD")->AddComponent<AD>();
        Frame();
    }
    void Frame() { engine.Frame(1.0f / 60.0f); }
    // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number
    // does not lose one: 4.9 s is 294 frames.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) Frame();
    }
    // Counts from the start of the test, so a test that looks at one step takes the number before
    // it and compares.
    int Calls(const std::string& method) const {
        int n = 0;
        for (auto& c : bridge->calls) n += c.method == method;
        return n;
    }

    // Declared before the engine, so it is built first and destroyed last.
    testsupport::FreshContext fresh;
    engine::Engine engine;
    FakeSdk* sdk = nullptr;
    DesktopBridge* bridge = nullptr;
    AD* client = nullptr;
};

// Calls 1 to 3 ask for a retry, call 4 says stop and zeroes the counter, and call 5 begins the
// next run at 1.
TEST(LoadRetries, AFailureRetriesUntilTheFourthAttemptThenTheCounterIsBackAtZero) {
    int times = 0;
    std::vector<bool> retry;
    for (int i = 0; i < 5; ++i) retry.push_back(CountFailedLoad(times));
    EXPECT_EQ(retry, (std::vector<bool>{true, true, true, false, true}));
    EXPECT_EQ(times, 1) << "a new run of failures counts from 0 again";
}

// The first load plus one retry after each of failures 1 to 3 makes 4 loads. The count is read
// from one fake throughout, so this also relies on a retry reloading the same ad object.
TEST_F(AdClient, FourFailedLoadsMakeThreeRetriesFiveSecondsApartAndALoadResetsTheCount) {
    ASSERT_NE(sdk->interstitial, nullptr);
    EXPECT_EQ(sdk->interstitial->loads, 1);
    for (int failure = 1; failure <= 4; ++failure) {
        sdk->interstitial->OnAdFailedToLoad(AdError{3, "No fill."});
        Run(4.9f);
        // Taken 0.1 s before the retry is due; the next 0.2 s cross the five-second mark. A retry
        // that came early would already be in this number and fail the check as well.
        const int before = sdk->interstitial->loads;
        Run(0.2f);
        EXPECT_EQ(sdk->interstitial->loads, failure < 4 ? before + 1 : before) << "failure " << failure;
    }
    EXPECT_EQ(client->InterstitialLoadTimes, 0);
    Run(20.0f);
    EXPECT_EQ(sdk->interstitial->loads, 4) << "no more attempts";
    // The rewarded counter runs on its own; a success sets it back.
    sdk->rewarded->OnAdFailedToLoad(AdError{3, "No fill."});
    sdk->rewarded->OnAdFailedToLoad(AdError{3, "No fill."});
    // One frame delivers both failures, since events wait for the main thread. The five-second
    // retry delay plays no part in the count.
    Frame();
    EXPECT_EQ(client->RewardLoadTimes, 2);
    sdk->rewarded->OnAdLoaded();
    Frame();
    EXPECT_EQ(client->RewardLoadTimes, 0);
}

// The order of the rewarded ad's events decides what the finish callback hears, one second after each.
struct RewardCase {
    const char* name;
    std::vector<const char*> events;  // "reward" or "close", 0.1 s apart
    std::vector<bool> heard;
};

class RewardOrder : public AdClient, public ::testing::WithParamInterface<RewardCase> {};

// A reward followed by a close is heard once, as true: the close adds no false. A close that comes
// first is heard as false, and the late reward still follows as true.
TEST_P(RewardOrder, TheFinishCallbackHearsTheRewardAndTheClose) {
    sdk->rewarded->loaded = true;
    std::vector<bool> heard;
    ASSERT_TRUE(client->ShowRewardAD([&](bool rewarded) { heard.push_back(rewarded); }));
    EXPECT_EQ(client->showOtherPop, 2);
    for (const char* e : GetParam().events) {
        if (std::string(e) == "reward") {
            sdk->rewarded->OnUserEarnedReward();
        } else {
            sdk->rewarded->OnAdClosed();
        }
        Run(0.1f);
    }
    // The first event was 0.1 s per event ago: within its second nothing is heard.
    Run(0.95f - 0.1f * static_cast<float>(GetParam().events.size()));
    EXPECT_TRUE(heard.empty()) << "nothing within the second";
    // With two events, 0.2 s and then 0.75 s have passed since the first, 0.95 s in all. This
    // brings it to 1.45 s, past the second of the later event too, which ends at 1.1 s.
    Run(0.5f);
    EXPECT_EQ(heard, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(Orders, RewardOrder,
                         ::testing::Values(RewardCase{"RewardBeforeClose", {"reward", "close"}, {true}},
                                           RewardCase{"CloseWithoutReward", {"close"}, {false}},
                                           RewardCase{"RewardAfterClose", {"close", "reward"}, {false, true}}),
                         [](const auto& test) { return std::string(test.param.name); });

// The callback is stored before the client knows whether an ad can be shown, so a refused show
// still replaces the earlier one. The gate stays at 1 and no analytics call is made.
TEST_F(AdClient, ShowsWithNothingLoadedReturnFalseAndTheRewardCallbackIsStillReplaced) {
    client->showOtherPop = 1;
    EXPECT_FALSE(client->ShowFullScreenAD());
    bool called = false;
    EXPECT_FALSE(client->ShowRewardAD([&](bool) { called = true; }));
    EXPECT_TRUE(client->rewardAdFinish);
    EXPECT_EQ(client->showOtherPop, 1);
    // Long enough for a call delayed by 0.1 s to have arrived, so a count of 0 means none was
    // scheduled.
    Run(0.5f);
    EXPECT_EQ(Calls("PlayEventInfo"), 0);
    // A loaded interstitial: shown, the gate closed, analytics told 0.1 s later.
    sdk->interstitial->loaded = true;
    EXPECT_TRUE(client->ShowFullScreenAD());
    EXPECT_EQ(client->showOtherPop, 2);
    Run(0.2f);
    ASSERT_EQ(Calls("PlayEventInfo"), 1);
    EXPECT_EQ(bridge->calls.back().args, std::vector<std::string>{"ShowFullAD,0"});
    EXPECT_FALSE(called);
}

TEST_F(AdClient, ASecondBannerRequestDoesNothing) {
    client->ShowBannerAD();
    client->ShowBannerAD();
    EXPECT_EQ(sdk->banners, 1);
    client->RemoveBannerAD();
    EXPECT_EQ(client->bannerView, nullptr);
}

// The count starts at 2 so that the reset to 0 can be seen. Joining the thread first means the
// event has been raised before the count is read, and the field is not read while another thread
// runs.
TEST_F(AdClient, EventsRaisedOnAnotherThreadReachTheHandlersOnTheMainThread) {
    client->InterstitialLoadTimes = 2;
    std::thread sdkThread([this] { sdk->interstitial->OnAdLoaded(); });
    sdkThread.join();
    EXPECT_EQ(client->InterstitialLoadTimes, 2) << "not handled on the SDK's thread";
    Frame();
    EXPECT_EQ(client->InterstitialLoadTimes, 0);
}

// Both stages of failure must end in exactly one more ToRateApp call; the gate tells them apart.
TEST_F(AdClient, AFailedReviewFallsBackToThePluginsRatingPage) {
    for (bool requestOk : {false, true}) {
        auto owned = std::make_unique<FailingReview>();
        owned->requestOk = requestOk;
        engine::ads::SetReviewFlow(std::move(owned));
        client->showOtherPop = 1;
        const int before = Calls("ToRateApp");
        client->ShowAppReview();
        Run(0.2f);
        EXPECT_EQ(Calls("ToRateApp"), before + 1) << "request ok: " << requestOk;
        // Only a review whose request went through closes the app-open gate.
        EXPECT_EQ(client->showOtherPop, requestOk ? 2 : 1);
    }
}

TEST(AdIds, TheNetworksFormIsPrefixSixteenDigitsSeparatorAndTenDigits) {
    struct Case {
        const char* id;
        char separator;
        bool ok;
    };
    // In order: the two valid forms, the right id with the wrong separator, 15 digits instead of
    // 16, a letter among the last ten, no prefix, and an empty id.
    for (const Case& c : {Case{"ca-app-pub-3940256099942544/6300978111", '/', true},
                          Case{"ca-app-pub-3940256099942544~3347511713", '~', true},
                          Case{"ca-app-pub-3940256099942544~3347511713", '/', false},
                          Case{"ca-app-pub-394025609994254/6300978111", '/', false},
                          Case{"ca-app-pub-3940256099942544/630097811x", '/', false}, Case{"banner-unit", '/', false},
                          Case{"", '/', false}}) {
        EXPECT_EQ(IsAdIdForm(c.id, c.separator), c.ok) << c.id << " " << c.separator;
    }
    // The first argument is in the '~' form and the others are expected with '/'. Only the second
    // is malformed, so one line comes back and it must quote the bad value.
    auto lines =
        AdIdProblems("ca-app-pub-3940256099942544~3347511713", "banner-unit", "ca-app-pub-3940256099942544/1033173712",
                     "ca-app-pub-3940256099942544/5224354917", "ca-app-pub-3940256099942544/9257395921");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("banner-unit"), std::string::npos);
}

}  // namespace
