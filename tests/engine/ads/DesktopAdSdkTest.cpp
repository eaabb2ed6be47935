#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ads/DesktopAdSdk.h"
#include "engine/ads/MainThreadQueue.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "support/FreshContext.h"

namespace {

using engine::ads::DesktopAdSdk;
using engine::ads::DesktopAdSettings;

class DesktopAds : public ::testing::Test {
protected:
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so 0.6 s is 36 frames and a product just under a
        // whole number loses none.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
            engine.Frame(1.0f / 60.0f);
            // The SDK is updated after the frame, so it sees the time that frame has advanced to.
            sdk.Update(engine::Time::GameTimeExact());
        }
    }
    // Which of `n` interstitial loads the network fills.
    std::vector<bool> Fills(int n) {
        auto ad = sdk.CreateInterstitial("unit");
        std::vector<bool> filled;
        ad->OnAdLoaded = [&] { filled.push_back(true); };
        ad->OnAdFailedToLoad = [&](const engine::ads::AdError&) { filled.push_back(false); };
        for (int i = 0; i < n; ++i) {
            ad->Load();
            // Each load must be answered before the next begins. The wait therefore has to outlast
            // the configured latency, or the results would no longer match the requests one to
            // one.
            Run(0.6f);
        }
        return filled;
    }
    // Members are built in this order and destroyed in reverse, so the context exists before the
    // engine and outlives it.
    testsupport::FreshContext fresh;
    engine::Engine engine;
    DesktopAdSdk sdk;
};

TEST_F(DesktopAds, TheFillRateAndTheSeedDecideWhichLoadsSucceed) {
    DesktopAdSettings settings;
    settings.fill = 0.5;
    settings.seed = 9;
    sdk.Configure(settings);
    auto first = Fills(40);
    // Configuring again restarts the random sequence; otherwise the second run would carry on
    // where the first stopped.
    sdk.Configure(settings);
    EXPECT_EQ(Fills(40), first) << "the same seed fills the same requests";
    const long filled = std::count(first.begin(), first.end(), true);
    // Half of 40 is 20, and the wide margin only rules out a fill rate that is ignored.
    EXPECT_GT(filled, 10);
    EXPECT_LT(filled, 30);
    settings.fill = 0.0;
    sdk.Configure(settings);
    const auto none = Fills(5);
    EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
}

TEST_F(DesktopAds, ALoadAnswersAfterTheLatency) {
    DesktopAdSettings settings;
    settings.latency = 2.0;
    sdk.Configure(settings);
    auto ad = sdk.CreateRewarded("unit");
    bool loaded = false;
    ad->OnAdLoaded = [&] { loaded = true; };
    ad->Load();
    Run(1.9f);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(ad->IsLoaded());
    // 114 frames have run, and 12 more bring the time to 2.1 s, just past the latency of 2.
    Run(0.2f);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(sdk.LoadRequests("unit"), 1);
}

TEST_F(DesktopAds, TheRewardedVideoGrantsItsRewardAtItsEndWhenTheCloseButtonShows) {
    auto ad = sdk.CreateRewarded("unit");
    std::vector<std::string> seen;
    ad->OnAdOpening = [&] { seen.push_back("open"); };
    ad->OnUserEarnedReward = [&] { seen.push_back("reward"); };
    ad->OnAdClosed = [&] { seen.push_back("close"); };
    ad->Load();
    Run(0.6f);
    ad->Show();
    ASSERT_TRUE(sdk.FullScreen().has_value());
    // A refused press must leave the ad open, or the reward and close events checked below would
    // not follow in order.
    EXPECT_FALSE(sdk.PressClose(engine::Time::GameTimeExact())) << "no close button during the countdown";
    Run(sdk.Settings().rewardedLength + 0.1f);
    EXPECT_TRUE(sdk.CloseShown(engine::Time::GameTimeExact()));
    EXPECT_TRUE(sdk.PressClose(engine::Time::GameTimeExact()));
    EXPECT_FALSE(sdk.FullScreen().has_value());
    EXPECT_EQ(seen, (std::vector<std::string>{"open", "reward", "close"}));
    EXPECT_FALSE(ad->IsLoaded()) << "a shown ad must be loaded anew";
}

TEST_F(DesktopAds, WithoutAPersonAFullScreenAdClosesItselfAfterTheSetTime) {
    DesktopAdSettings settings;
    settings.autoCloseAfter = 6.0;
    sdk.Configure(settings);
    auto ad = sdk.CreateInterstitial("unit");
    int closed = 0;
    ad->OnAdClosed = [&] { ++closed; };
    ad->Load();
    Run(0.6f);
    ad->Show();
    Run(5.9f);
    EXPECT_EQ(closed, 0);
    // Brings the time since Show from 5.9 s to 6.1 s, across the limit of 6.
    Run(0.2f);
    EXPECT_EQ(closed, 1);
}

TEST(MainThreadQueue, PostedCallsRunAtTheDrainInOrderAndLaterPostsWait) {
    engine::ads::MainThreadQueue queue;
    std::vector<int> ran;
    queue.Post([&] {
        ran.push_back(1);
        // Posted while the queue is draining, this call waits for the next drain. A call that
        // keeps posting itself therefore cannot hold up a single drain for ever.
        queue.Post([&] { ran.push_back(3); });
    });
    queue.Post([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    queue.Drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    queue.Drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

}  // namespace
