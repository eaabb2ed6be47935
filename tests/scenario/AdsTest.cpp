#include <chrono>

#include "ScenarioFixture.h"
#include "ads/AD.h"
#include "engine/ads/AdPlatform.h"
#include "engine/ads/DesktopAdDisplay.h"
#include "engine/ads/DesktopAdSdk.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {

using scenario::ScenarioFixture;
using namespace std::chrono_literals;

/// The real play scene with the desktop ad network: levels are won as the fight reports a win, an ad
/// that opens is closed with its close button once it shows, and next is pressed.
class AdsScenario : public ScenarioFixture {
protected:
    engine::ads::DesktopAdSdk& Network() { return *engine::ads::Desktop(); }
    ::AD& Client() { return *GlobalHandle::AD(); }

    /// Restarts the app over the same data with the network set up so (the client reads it as it starts).
    void RelaunchWith(engine::ads::DesktopAdSettings settings) {
        Network().Configure(settings);
        // Events of the earlier launch are dropped, so counts made without a start index cover the
        // new run alone.
        events.clear();
        Launch();
    }

    /// The "ad" events of `kind` and `what` from event index `from` on.
    int CountAd(const std::string& kind, const std::string& what, size_t from = 0) const {
        int n = 0;
        for (size_t i = from; i < events.size(); ++i) {
            const auto& e = events[i];
            if (e["event"] == "ad" && e["kind"] == kind && e["what"] == what) ++n;
        }
        return n;
    }
    // Gives the time of the first match only; -1 means there was none.
    double TimeOfAd(const std::string& kind, const std::string& what, size_t from = 0) const {
        for (size_t i = from; i < events.size(); ++i) {
            const auto& e = events[i];
            if (e["event"] == "ad" && e["kind"] == kind && e["what"] == what) return e["t"].get<double>();
        }
        return -1.0;
    }

    /// Runs until `done` holds (at most `seconds`).
    bool RunUntil(const std::function<bool()>& done, double seconds, std::string& error) {
        // The condition is both the run's stop signal and the result: a run can also end because
        // the seconds ran out, and the second call tells the two apart. Running out of time does
        // not by itself have to fill in an error, which is why CloseAd adds its own.
        return RunText("wait " + std::to_string(seconds) + "\n", error, {}, done) && done();
    }

    /// Closes the full-screen ad on screen as a person does: waits for its close button and presses it.
    bool CloseAd(std::string& error) {
        if (!RunUntil([this] { return View().Shown("ad_close"); }, 30, error)) {
            if (error.empty()) error = "the ad's close button never showed";
            return false;
        }
        // The short wait lets the ad leave the screen before the check that it is gone.
        return RunText("tap @ad_close\nwait 0.1\n", error) && !View().Shown("ad");
    }

    /// One won level: the fight's win, the ad pacing's answer (an ad closed once it shows), then next.
    /// Returns the index of the level's first event.
    size_t WinAndNext(std::string& error) {
        // Taken before the win, so that everything the win sets off counts towards this level.
        const size_t from = events.size();
        Panel()->gameController->GameLevelWin();
        // An interstitial opens 0.4 s after the win, so by 0.6 s it is either up or not coming
        // with this win.
        if (!RunText("wait 0.6\n", error)) return from;
        if (View().Shown("ad") && !CloseAd(error)) return from;
        // Counted before the tap; the run then stops as soon as one more level has started,
        // instead of waiting a fixed time.
        const size_t loads = Of("level_start").size();
        if (!RunUntil([this] { return View().Shown("next"); }, 5, error)) return from;
        RunText("tap @next\n", error, {}, [&] { return Of("level_start").size() > loads; });
        return from;
    }

    /// Wins `count` levels; for each, whether an interstitial showed and whether a review was asked.
    void WinLevels(int count, std::vector<int>& adWins, std::vector<int>& reviewWins, int firstWin = 1) {
        // Wins are numbered over the whole test: a second call with firstWin 5 records its first
        // win as 5 and appends to the same lists. Results come back through the lists because
        // ASSERT macros need a function returning void.
        for (int win = firstWin; win < firstWin + count; ++win) {
            std::string error;
            const size_t from = WinAndNext(error);
            ASSERT_TRUE(error.empty()) << "win " << win << ": " << error;
            if (CountAd("interstitial", "show", from) > 0) adWins.push_back(win);
            if (CountAd("review", "request", from) > 0) reviewWins.push_back(win);
        }
    }

    static std::string Pref(const char* key) { return engine::Prefs::GetString(key); }
};

TEST_F(AdsScenario, TwelveWinsShowAnAdEveryFourthAndAskForAReviewTheWinBefore) {
    REQUIRE_FIGHT();
    std::vector<int> adWins, reviewWins;
    // Played out here rather than through WinLevels, because the delay and the stored counters
    // have to be checked right at the win that showed an ad, before the next win changes them.
    for (int win = 1; win <= 12; ++win) {
        std::string error;
        const size_t from = WinAndNext(error);
        ASSERT_TRUE(error.empty()) << "win " << win << ": " << error;
        if (CountAd("interstitial", "show", from) > 0) {
            adWins.push_back(win);
            // The ad opens 0.4 s after the win, over the won level.
            EXPECT_NEAR(TimeOfAd("interstitial", "show", from) - TimeOf("win", Of("win").size() - 1), 0.4, 0.03);
            // Both counters start over at a show, which puts the next ad four wins later: 4, 8,
            // 12.
            EXPECT_EQ(Pref("ShowFullAD"), "0");
            EXPECT_EQ(Pref("CheckShowFullADTimes"), "0");
        }
        if (CountAd("review", "request", from) > 0) reviewWins.push_back(win);
    }
    EXPECT_EQ(adWins, (std::vector<int>{4, 8, 12}));
    EXPECT_EQ(reviewWins, (std::vector<int>{3, 7, 11}));
    // Every show was closed and reloaded; the plug-in's analytics heard of each.
    EXPECT_EQ(CountAd("interstitial", "closed"), 3);
    int reports = 0;
    for (auto& call : bridge->calls) {
        if (call.method == "PlayEventInfo" && call.args == std::vector<std::string>{"ShowFullAD,0"}) ++reports;
    }
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(CountAd("banner", "load"), 1) << "one banner for the whole run";
}

TEST_F(AdsScenario, AnAdNotReadyOnTheFourthWinShowsOnTheFifthWithNoReviewBetween) {
    // The network answers late: the first interstitial arrives after four quick wins.
    engine::ads::DesktopAdSettings slow;
    // 30 s is far longer than the four wins take, so no interstitial is ready when the fourth one
    // asks for it.
    slow.latency = 30.0;
    RelaunchWith(slow);
    REQUIRE_FIGHT();
    std::vector<int> adWins, reviewWins;
    WinLevels(4, adWins, reviewWins);
    EXPECT_TRUE(adWins.empty());
    // With nothing to show, the counter stays at 3 and does not go back to 0, so the very next win
    // tries again.
    EXPECT_EQ(Pref("ShowFullAD"), "3") << "the counter stays for the next win";
    std::string error;
    // The limit of 40 s leaves room for the 30 s latency.
    ASSERT_TRUE(RunUntil([this] { return Client().interstitial->IsLoaded(); }, 40, error)) << error;
    WinLevels(1, adWins, reviewWins, 5);
    EXPECT_EQ(adWins, (std::vector<int>{5}));
    // The review belongs to the win that brings the counter to 3. The fourth and fifth wins find
    // it there already and ask for none.
    EXPECT_EQ(reviewWins, (std::vector<int>{3}));
    EXPECT_EQ(Pref("ShowFullAD"), "0");
}

class AdsFlag : public AdsScenario, public ::testing::WithParamInterface<int> {};

TEST_P(AdsFlag, OnlyALastDigitOfOneShowsFullScreenAds) {
    REQUIRE_FIGHT();
    // The flag under test is stored before the first win, so all eight wins are played under it.
    ASSERT_TRUE(GlobalHandle::SQL()->SaveServerStar(100, GetParam(), 7));
    std::vector<int> adWins, reviewWins;
    WinLevels(8, adWins, reviewWins);
    // The last digit decides: 11 and 21 leave 1 and get ads, while 10 leaves 0 and gets none.
    if (GetParam() % 10 == 1) {
        EXPECT_EQ(adWins, (std::vector<int>{4, 8}));
        EXPECT_EQ(reviewWins, (std::vector<int>{3, 7}));
    } else {
        EXPECT_TRUE(adWins.empty());
        // The counters stay at 3, so no later review either.
        EXPECT_EQ(reviewWins, (std::vector<int>{3}));
        EXPECT_EQ(Pref("ShowFullAD"), "3");
        EXPECT_EQ(Pref("CheckShowFullADTimes"), "3");
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, AdsFlag, ::testing::Values(0, 2, 10, 11, 21));

TEST_F(AdsScenario, WithTheHubsAdsSettingOffNoAdShowsYetTheCycleAndItsReviewTurn) {
    REQUIRE_FIGHT();
    // Unlike the flag above, this setting holds back the ad but not the counting. The counter
    // still returns to 0 at wins 4 and 8, so a second review comes at win 7.
    GlobalHandle::Instance()->needShowAD = -1;
    std::vector<int> adWins, reviewWins;
    for (int win = 1; win <= 8; ++win) {
        std::string error;
        const size_t from = WinAndNext(error);
        ASSERT_TRUE(error.empty()) << "win " << win << ": " << error;
        if (CountAd("interstitial", "show", from) > 0) adWins.push_back(win);
        if (CountAd("review", "request", from) > 0) reviewWins.push_back(win);
        if (win == 4 || win == 8) {
            EXPECT_EQ(Pref("ShowFullAD"), "0") << "win " << win;
        }
    }
    EXPECT_TRUE(adWins.empty());
    EXPECT_EQ(reviewWins, (std::vector<int>{3, 7}));
}

TEST_F(AdsScenario, ASkipOpensARewardedAdAFifthOfASecondIntoTheNextLevel) {
    REQUIRE_FIGHT();
    std::string error;
    // The rewarded ad has to be loaded before the skip, or there would be none to open.
    ASSERT_TRUE(RunUntil([this] { return Client().rewardBasedVideo->IsLoaded(); }, 5, error)) << error;
    Panel()->GameJumpLevel();
    const double skipAt = TimeOf("skip");
    ASSERT_TRUE(RunText("wait 0.5\n", error)) << error;
    // One start from the launch and one from the skip.
    ASSERT_EQ(Of("level_start").size(), 2u);
    EXPECT_LT(TimeOf("level_start", 1), TimeOfAd("rewarded", "show")) << "the ad opens over the next level";
    EXPECT_NEAR(TimeOfAd("rewarded", "show") - skipAt, 0.2, 0.03);
    EXPECT_TRUE(View().Shown("ad"));
    EXPECT_EQ(Client().showOtherPop, 2);
    ASSERT_TRUE(CloseAd(error)) << error;
    EXPECT_EQ(CountAd("rewarded", "reward"), 1) << "watched to its end";
    EXPECT_EQ(CountAd("rewarded", "closed"), 1);
    EXPECT_EQ(Panel()->gameLevelText->text, "Level 2");
}

TEST_F(AdsScenario, TheAppOpenAdShowsOnAResumeButNotAtLaunchNorOnTheReturnFromAnotherAd) {
    REQUIRE_FIGHT();
    std::string error;
    // Leaves and returns without a frame in between; the single frame afterwards lets the app act
    // on it.
    auto resume = [this] {
        engine->GetEngine().SetPaused(true);
        engine->GetEngine().SetPaused(false);
        engine->Frame(kFrame);
    };
    ASSERT_TRUE(RunText("wait 1\n", error)) << error;
    EXPECT_EQ(CountAd("app_open", "show"), 0) << "the launch shows none";
    EXPECT_EQ(Client().showOtherPop, 1);

    resume();
    ASSERT_TRUE(RunText("wait 0.1\n", error)) << error;
    EXPECT_EQ(CountAd("app_open", "show"), 1) << "the first return shows the preloaded ad";
    ASSERT_TRUE(CloseAd(error)) << error;
    // A shown ad is used up. The client holds none until the replacement has loaded, which the
    // next second of running allows for.
    EXPECT_EQ(Client().ad, nullptr);
    ASSERT_TRUE(RunText("wait 1\n", error)) << error;
    EXPECT_EQ(CountAd("app_open", "loaded"), 2) << "a closed app-open ad is replaced";

    // The return from the app-open ad itself, then an interstitial and the return from it: no app-open ad.
    resume();
    // Called directly, so the interstitial opens without any win and the pacing plays no part.
    ASSERT_TRUE(Client().ShowFullScreenAD());
    ASSERT_TRUE(CloseAd(error)) << error;
    resume();
    ASSERT_TRUE(RunText("wait 0.5\n", error)) << error;
    EXPECT_EQ(CountAd("app_open", "show"), 1);
    // The return after that shows one.
    resume();
    ASSERT_TRUE(RunText("wait 0.1\n", error)) << error;
    EXPECT_EQ(CountAd("app_open", "show"), 2);
}

TEST_F(AdsScenario, AnAppOpenAdLoadedUnderFourHoursAgoIsShownAndAnOlderOneReplaced) {
    // The clock's value is shared between the test and the callback, so moving it here moves it
    // for the client too. It stands still unless the test advances it, which lets load times be
    // compared exactly. It is set before the relaunch so that the first ad is already stamped with
    // it.
    auto now = std::make_shared<std::chrono::system_clock::time_point>(std::chrono::sys_days{2024y / 3 / 1});
    engine::ads::SetClock([now] { return *now; });
    RelaunchWith({});
    REQUIRE_FIGHT();
    std::string error;
    auto resume = [this] {
        engine->GetEngine().SetPaused(true);
        engine->GetEngine().SetPaused(false);
        engine->Frame(kFrame);
    };
    ASSERT_TRUE(RunText("wait 1\n", error)) << error;
    ASSERT_NE(Client().ad, nullptr);
    EXPECT_EQ(Client().loadTime, *now);

    *now += 3h + 59min;
    // At 3 h 59 min the ad is still one minute short of the limit.
    resume();
    ASSERT_TRUE(RunText("wait 0.1\n", error)) << error;
    EXPECT_EQ(CountAd("app_open", "load"), 1) << "the held ad is fresh enough";
    EXPECT_EQ(CountAd("app_open", "show"), 1);
    ASSERT_TRUE(CloseAd(error)) << error;
    ASSERT_TRUE(RunText("wait 1\n", error)) << error;  // the replacement loads
    ASSERT_EQ(CountAd("app_open", "loaded"), 2);
    const auto replacedAt = *now;
    EXPECT_EQ(Client().loadTime, replacedAt);

    // This return has to be spent before the clock moves. Otherwise the next one would count as
    // the return from the ad, and the stale ad would not be tested.
    resume();  // back from the app-open ad: re-arms only
    *now += 4h;
    const size_t from = events.size();
    // Exactly four hours old already counts as stale.
    resume();
    ASSERT_TRUE(RunText("wait 0.1\n", error)) << error;
    EXPECT_EQ(CountAd("app_open", "show", from), 0) << "a stale ad is not shown";
    EXPECT_EQ(CountAd("app_open", "load", from), 1) << "a fresh one is asked for";
    ASSERT_TRUE(RunText("wait 1\n", error)) << error;
    // No further return is needed: the request made by the last one shows its ad on arrival.
    EXPECT_EQ(CountAd("app_open", "show", from), 1) << "and shown when it arrives";
    // The tiny margin lets loading and showing fall on the same time.
    EXPECT_LT(TimeOfAd("app_open", "loaded", from), TimeOfAd("app_open", "show", from) + 1e-9);
    // The clock is not part of the fixture, so it is put back for the tests that follow.
    engine::ads::SetClock({});
}

TEST_F(AdsScenario, FourFailedLoadsFiveSecondsApartThenNoMore) {
    engine::ads::DesktopAdSettings empty;
    // With a fill of 0 every request ends in a failure.
    empty.fill = 0.0;
    RelaunchWith(empty);
    REQUIRE_FIGHT();
    std::string error;
    // Four requests 5.5 s apart, the last failing after 0.5 s, are over at about 17 s. A fifth
    // would come at about 22 s, so 40 s is long enough to see that there is none.
    ASSERT_TRUE(RunText("wait 40\n", error)) << error;
    for (const char* kind : {"interstitial", "rewarded"}) {
        EXPECT_EQ(CountAd(kind, "load"), 4) << kind;
        EXPECT_EQ(CountAd(kind, "load_failed"), 4) << kind;
        std::vector<double> at;
        for (auto& e : Of("ad")) {
            if (e["kind"] == kind && e["what"] == "load") at.push_back(e["t"].get<double>());
        }
        ASSERT_EQ(at.size(), 4u);
        // Each retry waits 5 s after the failure, which comes 0.5 s after the request.
        for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 5.5, 0.05) << kind << " retry " << i;
    }
    EXPECT_EQ(Client().InterstitialLoadTimes, 0);
    EXPECT_EQ(Client().RewardLoadTimes, 0);
    EXPECT_TRUE(Logged("AD:HandleInterstitialFailedToLoad event received:code 3: No fill."));
    EXPECT_TRUE(Logged("ReloadDelayLoadInterstitialAD"));
    // With nothing loaded, both calls report that no ad was shown.
    EXPECT_FALSE(Client().ShowFullScreenAD());
    EXPECT_FALSE(Client().ShowRewardAD({}));
}

TEST_F(AdsScenario, ThePacingCarriesOverARestartBetweenTheSecondAndThirdWins) {
    REQUIRE_FIGHT();
    std::vector<int> adWins, reviewWins;
    WinLevels(2, adWins, reviewWins);
    EXPECT_EQ(Pref("ShowFullAD"), "2");
    events.clear();
    // Launches again over the same data, so the stored count of 2 is all that links the two runs.
    Launch();
    REQUIRE_FIGHT();
    // Numbering goes on from 3, as if the app had never stopped.
    WinLevels(2, adWins, reviewWins, 3);
    EXPECT_EQ(reviewWins, (std::vector<int>{3}));
    EXPECT_EQ(adWins, (std::vector<int>{4}));
}

TEST_F(AdsScenario, TheBannerShowsOnceAtTheBottomOfThePlayScreen) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunText("wait 1\n", error)) << error;
    EXPECT_TRUE(View().Shown("banner"));
    EXPECT_LT(View().CenterOf("banner")->y, View().CenterOf("skip")->y);
    // Loading the scene again must not bring a second banner.
    Reload();
    ASSERT_TRUE(RunText("wait 1\n", error)) << error;
    EXPECT_EQ(CountAd("banner", "load"), 1) << "a second ShowBannerAD does nothing";
    GlobalHandle::Instance()->RemoveBannerAD();
    // The removal is looked for on screen only after one more frame.
    engine->Frame(kFrame);
    EXPECT_FALSE(View().Shown("banner"));
    EXPECT_EQ(Client().bannerView, nullptr);
}

// Phone screens with insets (notch, rounded corners, home indicator): the banner sits on the bottom
// edge of the safe area, across its width, as an anchored banner does, and the play screen's controls
// stay clear of it.
TEST_F(AdsScenario, TheBannerSitsOnTheSafeAreasBottomEdgeClearOfTheControls) {
    const struct {
        int width, height;
        int left, top, right, bottom;  // the insets, as --safe-area takes them
    } phones[] = {
        {720, 1280, 0, 48, 0, 32}, {1080, 2400, 0, 110, 0, 64}, {1440, 3200, 60, 150, 60, 120},
        {1536, 2048, 0, 0, 0, 40},  // wider than the layout: the scale follows the height
        {1080, 1920, 0, 0, 0, 0},   // no insets: the screen's bottom edge
    };
    for (const auto& p : phones) {
        SCOPED_TRACE(std::to_string(p.width) + "x" + std::to_string(p.height));
        engine::Screen::SetSize(p.width, p.height);
        const glm::vec4 safe(p.left, p.bottom, p.width - p.left - p.right, p.height - p.top - p.bottom);
        engine::Screen::SetSafeArea(safe);
        events.clear();
        Launch();
        REQUIRE_FIGHT();
        std::string error;
        ASSERT_TRUE(RunText("wait 1\n", error)) << error;
        ASSERT_TRUE(View().Shown("banner"));
        engine::ads::DesktopAdDisplay* display = engine::ads::DesktopAdDisplay::Find(Scene());
        ASSERT_NE(display, nullptr);
        const engine::ScreenRect banner = display->banner->ScreenRectangle();
        const float eps = 0.5f;
        EXPECT_NEAR(banner.min.y, safe.y, eps) << "on the safe area's bottom edge";
        EXPECT_NEAR(banner.min.x, safe.x, eps);
        EXPECT_NEAR(banner.size.x, safe.z, eps) << "across the safe area";
        EXPECT_GT(banner.size.y, 0.0f);
        EXPECT_LE(banner.Max().y, safe.y + safe.w + eps);

        GamePanel* panel = Panel();
        ASSERT_NE(panel, nullptr);
        const std::pair<const char*, engine::Button*> controls[] = {
            {"skip", panel->btnJumpNext.Get()}, {"help", panel->helpBtn.Get()}, {"next", panel->nextBtn.Get()}};
        for (auto [name, button] : controls) {
            ASSERT_NE(button, nullptr) << name;
            const engine::ScreenRect r = button->gameObject().GetComponent<engine::RectTransform>()->ScreenRectangle();
            EXPECT_GE(r.min.y, banner.Max().y) << name << " reaches into the banner";
            EXPECT_GE(r.min.x, safe.x - eps) << name;
            EXPECT_LE(r.Max().x, safe.x + safe.z + eps) << name;
        }
    }
}

}  // namespace
