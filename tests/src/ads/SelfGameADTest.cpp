// The promotion view on the real play screen, headless: placement on start, the turn across views and
// runs, removal on help, skipping a game whose video does not play, and the store link.
#include "ads/SelfGameAD.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/PromoLink.h"
#include "ads/SelfADController.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoFixtures.h"
#include "engine/video/VideoPlayer.h"
#include "game/GamePanel.h"
#include "game/GlobalHandle.h"
#include "storage/SQL.h"
#include "support/GameFixture.h"

namespace {

// The helpers look their objects up again on each call, because Restart destroys the engine and
// with it the objects behind older pointers.
class SelfGameADTest : public testsupport::GameFixture {
protected:
    SelfADController* Placement() { return dynamic_cast<SelfADController*>(GlobalHandle::SelfADController()); }
    SelfGameAD* View() {
        SelfADController* p = Placement();
        return p ? p->currentAD.Get() : nullptr;
    }
    GamePanel* Panel() {
        engine::GameObject* canvas = Scene().Find("GameCanvas");
        return canvas ? canvas->GetComponentInChildren<GamePanel>() : nullptr;
    }
    // Gives "" when there is no view or no label, so a failed placement shows up as a wrong name
    // rather than a crash.
    std::string ShownName() {
        SelfGameAD* view = View();
        return view && view->adName ? view->adName->text : "";
    }
    // True needs every part active and at least one part, so a view with an empty list does not
    // pass as shown. False can also mean that only some parts are hidden.
    bool Shown(SelfGameAD& view) {
        for (auto& part : view.allBlockItem) {
            if (!part || !part->activeSelf()) return false;
        }
        return !view.allBlockItem.empty();
    }
    /// A new run of the app over the same data folder (preferences read from disk again).
    void Restart() {
        // The old engine goes first, then the preferences are read from disk, then the new run
        // starts: the turn can only come from what was stored before.
        engine.reset();
        engine::Prefs::Reload();
        StartGame();
        RunSeconds(0.1f);
    }
    /// The next placement runs with `entries` and shows the entry at `turn`.
    void UseList(std::vector<PromoEntry> entries, int turn) {
        // Needs a started game, since Placement() is used without a null check. Both values are
        // set before Reload because the view placed by the new level picks its entry from them.
        Placement()->adList = std::move(entries);
        Placement()->currentShowAD = turn;
        Reload();
        RunSeconds(0.1f);
    }
    PromoEntry Entry(const std::string& name, const std::string& video) {
        // The video is taken as a ready path, without the base64 and file name steps of
        // ReadPromoData. Designated initializers must keep the order in which PromoEntry declares
        // its fields.
        return {.GameName = name, .StoreApp = "io.test." + name, .ADWord = "w", .ADVideo = video};
    }
};

TEST_F(SelfGameADTest, ThePlayScreenPlacesTheViewWithItsGameLooping) {
    StartGame();
    RunSeconds(0.1f);
    SelfGameAD* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->adName->text, "Tidal Tanks");
    EXPECT_EQ(view->adTitle->text, "Steer the tide, sink the fleet");
    EXPECT_EQ(view->StorePath, "io.counterpose.tidaltanks");
    EXPECT_TRUE(Shown(*view));
    ASSERT_TRUE(view->videoPlayer);
    EXPECT_TRUE(view->videoPlayer->isPlaying());
    EXPECT_TRUE(view->videoPlayer->isLooping);
    EXPECT_NE(view->videoPlayer->url.find("tidal_tanks.mp4"), std::string::npos);
    // On the play panel, hung on (0.15, 0.68), at 0.85 of its size.
    auto* rect = view->gameObject().GetComponent<engine::RectTransform>();
    // Equal minimum and maximum anchors pin the view to one point of the panel, so it does not
    // stretch with it.
    EXPECT_EQ(rect->anchorMin, glm::vec2(0.15f, 0.68f));
    EXPECT_EQ(rect->anchorMax, glm::vec2(0.15f, 0.68f));
    EXPECT_FLOAT_EQ(view->transform().LocalScale().x, 0.85f);
    EXPECT_EQ(view->transform().Parent(), &Panel()->transform());
    EXPECT_EQ(engine::Prefs::GetInt(kSelfGameShowADKey), 1);
    EXPECT_TRUE(LoggedLine("D"));
    EXPECT_FALSE(LoggedLine("C"));  // a built-in clip, not a downloaded file
}

TEST_F(SelfGameADTest, TheTurnSurvivesARestart) {
    StartGame();
    RunSeconds(0.1f);
    EXPECT_EQ(ShownName(), "Tidal Tanks");
    Restart();
    EXPECT_EQ(ShownName(), "Lantern Lane");
    EXPECT_EQ(engine::Prefs::GetInt(kSelfGameShowADKey), 2);
    Reload();  // a new level: the next game
    RunSeconds(0.1f);
    EXPECT_EQ(ShownName(), "Pocket Orchard");
}

// Which entry a placement shows for a stored turn, and the turn it stores.
struct TurnCase {
    int stored;
    const char* shown;
    int next;
};

// WithParamInterface is added instead of TestWithParam because the fixture already has
// ::testing::Test as a base, and TestWithParam would bring in a second one.
class SelfGameADTurn : public SelfGameADTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(SelfGameADTurn, ShowsTheStoredTurnAndPassesItOn) {
    StartGame();
    RunSeconds(0.1f);
    // Set after the first view has stored its own next turn, which would otherwise overwrite this
    // value. For 9 with six games, 9 % 6 = 3 shows "Sky Courier" and 4 is stored.
    engine::Prefs::SetInt(kSelfGameShowADKey, GetParam().stored);
    Restart();
    EXPECT_EQ(ShownName(), GetParam().shown);
    EXPECT_EQ(engine::Prefs::GetInt(kSelfGameShowADKey), GetParam().next);
}

// Six games: the last wraps to 0; an index from a longer list wraps into this one.
INSTANTIATE_TEST_SUITE_P(Turns, SelfGameADTurn,
                         ::testing::Values(TurnCase{0, "Tidal Tanks", 1}, TurnCase{2, "Pocket Orchard", 3},
                                           TurnCase{5, "Beetle Derby", 0}, TurnCase{9, "Sky Courier", 4}));

TEST_F(SelfGameADTest, WithThreeEntriesAndTurnTwoTheThirdShowsAndZeroIsStored) {
    StartGame();
    RunSeconds(0.1f);
    const std::string clip = videotest::Fixture("small.mp4");
    // All three share a clip that plays, so no entry is skipped and the turn alone decides: index
    // 2 shows, then (2 + 1) % 3 = 0 is stored.
    UseList({Entry("one", clip), Entry("two", clip), Entry("three", clip)}, 2);
    EXPECT_EQ(ShownName(), "three");
    EXPECT_EQ(engine::Prefs::GetInt(kSelfGameShowADKey), 0);
}

TEST_F(SelfGameADTest, TheHelpPressRemovesTheView) {
    StartGame();
    RunSeconds(0.1f);
    ASSERT_NE(View(), nullptr);
    Panel()->Btn_ClickToHelp();
    RunSeconds(0.1f);
    EXPECT_EQ(View(), nullptr);
    EXPECT_FALSE(Placement()->lastSaveTrans);
    // Looks in the panel itself, since an empty currentAD alone would not show that the view
    // object has left it.
    EXPECT_EQ(Panel()->gameObject().GetComponentInChildren<SelfGameAD>(), nullptr);
}

TEST_F(SelfGameADTest, ASecondPlacementReusesTheViewWithTheNextGame) {
    StartGame();
    RunSeconds(0.1f);
    SelfGameAD* first = View();
    ASSERT_NE(first, nullptr);
    // A second request on the same panel without a reload: the same pointer proves the view was
    // refilled, now with entry 1.
    Placement()->RegADShowLayer(Panel()->gameObject().GetComponent<engine::RectTransform>(), 0.15f, 0.68f);
    RunSeconds(0.1f);
    EXPECT_EQ(View(), first);
    EXPECT_EQ(ShownName(), "Lantern Lane");
}

TEST_F(SelfGameADTest, WithTheAdsFlagZeroNoViewIsPlaced) {
    StartGame();
    RunSeconds(0.1f);
    // Saved once the first view has stored 1. The level started by Reload then works with the new
    // values, and the unchanged 1 shows that no view means no turn used.
    ASSERT_TRUE(GlobalHandle::SQL()->SaveServerStar(100, 0, 7));
    Reload();
    RunSeconds(0.2f);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(engine::Prefs::GetInt(kSelfGameShowADKey), 1);  // only the first level's view took a turn
}

// Videos that do not decode: the game is skipped with a log line and the next one is shown.
class SelfGameADBroken : public SelfGameADTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SelfGameADBroken, IsSkippedForTheNextGame) {
    StartGame();
    RunSeconds(0.1f);
    const std::string kind = GetParam();
    const std::string broken = dir.File("broken_" + kind + ".mp4");
    if (kind == "text") videotest::WriteText(broken, "<html>not found</html>");
    if (kind == "empty") videotest::WriteText(broken, "");
    if (kind == "truncated") {
        const std::string small = videotest::Fixture("small.mp4");
        videotest::CopyPrefix(small, broken, static_cast<long>(std::filesystem::file_size(small) / 2));
    }
    const std::string video = kind == "huge" ? videotest::Fixture("huge.mp4") : broken;
    // Starting at 0, "bad" fails, "good" at index 1 shows and 2 is stored.
    UseList({Entry("bad", video), Entry("good", videotest::Fixture("small.mp4")), Entry("third", video)}, 0);
    RunSeconds(0.1f);
    EXPECT_TRUE(Logged("SelfGameAD: skipped the video"));
    EXPECT_EQ(ShownName(), "good");
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(Shown(*View()));
    EXPECT_TRUE(View()->videoPlayer->isPlaying());
    EXPECT_EQ(engine::Prefs::GetInt(kSelfGameShowADKey), 2);
}

INSTANTIATE_TEST_SUITE_P(Files, SelfGameADBroken, ::testing::Values("text", "empty", "truncated", "huge"));

TEST_F(SelfGameADTest, WhenNoVideoPlaysTheViewStaysHiddenAndStopsTrying) {
    StartGame();
    RunSeconds(0.1f);
    const std::string broken = dir.File("broken.mp4");
    videotest::WriteText(broken, "garbage");
    UseList({Entry("a", broken), Entry("b", broken)}, 0);
    RunSeconds(0.5f);
    EXPECT_TRUE(Logged("no video of the 2 games plays"));
    ASSERT_NE(View(), nullptr);
    EXPECT_FALSE(Shown(*View()));
    const int turn = engine::Prefs::GetInt(kSelfGameShowADKey);
    // A skip moves the stored turn on, so a turn that stays the same for another half second shows
    // that the trying has ended.
    RunSeconds(0.5f);
    EXPECT_EQ(engine::Prefs::GetInt(kSelfGameShowADKey), turn);
}

TEST_F(SelfGameADTest, AMissingFileIsWaitedForAndPlaysOnceWritten) {
    StartGame();
    RunSeconds(0.1f);
    const std::string later = dir.File("later.mp4");
    UseList({Entry("later", later)}, 0);
    RunSeconds(0.5f);
    ASSERT_NE(View(), nullptr);
    EXPECT_FALSE(Shown(*View()));
    // A nonzero showVideo marks the wait: a file that is not there yet does not count as a broken
    // video. It returns to 0 once the clip plays.
    EXPECT_NE(View()->showVideo, 0);
    videotest::CopyPrefix(videotest::Fixture("small.mp4"), later, -1);
    // Emptied so that the "C" and "D" lines checked below must come from the time after the file
    // appeared.
    logs.clear();
    RunSeconds(0.2f);
    EXPECT_TRUE(Shown(*View()));
    EXPECT_TRUE(View()->videoPlayer->isPlaying());
    EXPECT_EQ(View()->showVideo, 0);
    EXPECT_TRUE(LoggedLine("C"));
    EXPECT_TRUE(LoggedLine("D"));
}

TEST_F(SelfGameADTest, ThePressReportsThenOpensTheStorePage) {
    StartGame();
    RunSeconds(0.1f);
    ASSERT_NE(View(), nullptr);
    std::vector<std::string> order;
    // Notes the latest bridge method at the moment of opening, which is how the order of report
    // and opening is seen. The lambda refers to the local vector, so it must not be called after
    // this test ends.
    PromoLink::SetOpener([&](const std::string& address) {
        order.push_back(bridge->calls.empty() ? "" : bridge->calls.back().method);
        order.push_back(address);
        return true;
    });
    auto* button = View()->gameObject().GetComponentInChildren<engine::Button>();
    ASSERT_NE(button, nullptr);
    button->Click();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], "PlayEventInfo");  // reported first
    EXPECT_EQ(order[1], "market://details?id=io.counterpose.tidaltanks");
    EXPECT_EQ(bridge->calls.back().args, std::vector<std::string>{"ToGetShowAD,io.counterpose.tidaltanks"});
}

TEST_F(SelfGameADTest, AnInvalidPackageNameOpensNothing) {
    StartGame();
    RunSeconds(0.1f);
    ASSERT_NE(View(), nullptr);
    for (const char* name : {"", "com", "com.x;reboot", "com.x/../y", "market://details?id=x"}) {
        // Set on the live view, past the list reader, so the check made at the press itself is
        // what refuses each name.
        View()->StorePath = name;
        View()->Btn_ClickAD();
    }
    EXPECT_TRUE(PromoLink::Opened().empty());
    EXPECT_TRUE(Logged("SelfGameAD: no store link for the package name"));
}

}  // namespace
