// The counter's clip as a player saves it: the drawn button pressed on the win screen while the game
// goes on, and the file read back by Debian's ffprobe.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "GameWindow.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/GamePanel.h"
#include "replay/CounterReplay.h"
#include "support/CommandOutput.h"

namespace wintest {
namespace {
namespace fs = std::filesystem;

// Every file under the data folder's "clips".
std::vector<fs::path> ClipFiles() {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(engine::Device::DataFolder()) / "clips", ec))
        out.push_back(e.path());
    return out;
}

// ffprobe's view of a clip: H.264 at 720 x 1280, 30 frames a second, 180 frames, 6 s.
void ExpectSixSecondClip(const fs::path& clip) {
    const auto probe = nlohmann::json::parse(
        testsupport::CommandOutput(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=codec_name,width,height,r_frame_rate,nb_read_frames:format=duration -of json '" +
            clip.string() + "'"),
        nullptr, false);
    ASSERT_FALSE(probe.is_discarded()) << "ffprobe read nothing of " << clip;
    ASSERT_EQ(probe["streams"].size(), 1u) << probe.dump();
    const auto& v = probe["streams"][0];
    EXPECT_EQ(v["codec_name"], "h264");
    EXPECT_EQ(v["width"], 720);
    EXPECT_EQ(v["height"], 1280);
    EXPECT_EQ(v["r_frame_rate"], "30/1");
    EXPECT_EQ(v["nb_read_frames"], "180") << "6 s at 30 frames a second";
    EXPECT_NEAR(std::stod(probe["format"]["duration"].get<std::string>()), 6.0, 0.1);
}

// The level won and the replay playing on the win screen, with its clip button drawn and pressable.
CounterReplay* WinAndShowTheReplay(GameWindow& w) {
    if (!WinFirstLevel(w)) {
        ADD_FAILURE() << "the autoplay bot won no fight within 90 s of game time";
        return nullptr;
    }
    for (int i = 0; i < 120; ++i) {
        w.Frames(1);
        CounterReplay* replay = w.Replay().Replay();
        if (replay && replay->Playing() && Drawn(w, "Save clip")) return replay;
    }
    ADD_FAILURE() << "no replay with its clip button within 2 s of the win";
    return nullptr;
}

TEST(WindowClipTest, TheDrawnSaveClipButtonSavesTheClipWhileTheGameGoesOn) {
    GameWindow w;
    REQUIRE_OPEN(w);
    CounterReplay* replay = WinAndShowTheReplay(w);
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(w.View().Shown("clip"));
    auto at = w.View().CenterOf("clip");
    ASSERT_TRUE(at);
    ASSERT_TRUE(replay->clipButton->Clickable());
    // The label drawn is the button's: its ink lies on the button.
    const engine::UiDrawnText* label = Drawn(w, "Save clip");
    ASSERT_NE(label, nullptr);
    const glm::vec2 labelCentre = label->min + label->size * 0.5f;
    EXPECT_LT(glm::length(labelCentre - *at), 12.0f) << "the label is not on its button";

    TapAt(w, *at);
    ASSERT_EQ(w.Replay().ClipsInMaking(), 1u) << "the press started no clip";
    EXPECT_TRUE(ClipFiles().empty() || ClipFiles()[0].extension() == ".part") << "the clip is whole at once";

    // Frames go on while it is made: the picture loops on, the label counts up, the next button comes.
    const long presentedBefore = w.FramesPresented();
    const size_t shownBefore = replay->ShownIndex();
    bool sawProgress = false, replayMoved = false;
    for (int i = 0; i < 3000 && w.Replay().ClipsInMaking() > 0; ++i) {
        w.Frames(1);
        for (const auto& t : w.Drawer().DrawnTexts()) {
            if (t.text.rfind("Saving ", 0) != 0) continue;
            if (!sawProgress) w.Save("clip-saving.png");
            sawProgress = true;
        }
        replayMoved = replayMoved || replay->ShownIndex() != shownBefore;
    }
    const long presentedWhileSaving = w.FramesPresented() - presentedBefore;
    ASSERT_EQ(w.Replay().ClipsInMaking(), 0u) << "the clip was not done after 3000 frames";
    ASSERT_EQ(w.Replay().SavedClips().size(), 1u) << "the clip failed";
    // Made at once, the clip would have taken one frame; a few pictures a frame, it takes dozens.
    EXPECT_GE(presentedWhileSaving, 20) << "the game stood still while the clip was made";
    EXPECT_TRUE(sawProgress) << "the button never said it was saving";
    EXPECT_TRUE(replayMoved) << "the replay stood still while the clip was made";
    EXPECT_TRUE(w.View().Shown("next"));
    w.Frames(2);
    EXPECT_NE(Drawn(w, "Clip saved"), nullptr) << "the button does not say the clip is saved";
    w.Save("clip-saved.png");

    const auto files = ClipFiles();
    ASSERT_EQ(files.size(), 1u) << "one clip, no partial file beside it";
    EXPECT_EQ(files[0].string(), w.Replay().SavedClips()[0]);
    EXPECT_EQ(files[0].extension(), ".mp4");
    ExpectSixSecondClip(files[0]);
}

TEST(WindowClipTest, LeavingTheLevelWhileSavingFinishesTheClipAndNoHalfFileIsLeft) {
    GameWindow w;
    REQUIRE_OPEN(w);
    CounterReplay* replay = WinAndShowTheReplay(w);
    ASSERT_NE(replay, nullptr);
    auto clip = w.View().CenterOf("clip");
    ASSERT_TRUE(clip);
    TapAt(w, *clip);
    ASSERT_EQ(w.Replay().ClipsInMaking(), 1u);
    w.Frames(10);

    // A clip still in the making when its job goes is dropped whole: nothing under its name, no part.
    const fs::path dropped = fs::path(engine::Device::DataFolder()) / "clips" / "dropped.mp4";
    {
        auto job = app::ClipJob::Start(*replay, dropped.string());
        ASSERT_TRUE(job) << job.Error();
        job.Value()->Step(0.0);
        job.Value()->Step(0.0);
        EXPECT_EQ(job.Value()->Drawn(), 2);
        EXPECT_FALSE(job.Value()->Done());
    }
    EXPECT_FALSE(fs::exists(dropped));
    EXPECT_FALSE(fs::exists(dropped.string() + ".part"));

    // The next level, with the clip a part done.
    for (int i = 0; i < 120 && !w.View().Shown("next"); ++i) w.Frames(1, false);
    auto next = w.View().CenterOf("next");
    ASSERT_TRUE(next && w.View().Shown("next"));
    const engine::Ref<CounterReplay> won(replay);
    TapAt(w, *next);
    w.Frames(2);
    ASSERT_FALSE(won) << "the level was not left";
    ASSERT_EQ(w.Replay().ClipsInMaking(), 1u) << "the clip was given up with its level";
    for (int i = 0; i < 3000 && w.Replay().ClipsInMaking() > 0; ++i) w.Frames(1);
    ASSERT_EQ(w.Replay().SavedClips().size(), 1u) << "the clip of the level left was not finished";
    ASSERT_EQ(ClipFiles().size(), 1u);
    ExpectSixSecondClip(ClipFiles()[0]);
}

// The win screen on a phone: its size and safe insets (left, top, right, bottom pixels).
struct Phone {
    glm::ivec2 size;
    glm::vec4 insets;
};

engine::ScreenRect RectOf(const engine::Component* c) {
    const auto* r = c ? c->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    return r ? r->ScreenRectangle() : engine::ScreenRect{};
}

bool Inside(const engine::ScreenRect& inner, const engine::ScreenRect& outer, float margin) {
    return inner.min.x >= outer.min.x + margin && inner.min.y >= outer.min.y + margin &&
           inner.Max().x <= outer.Max().x - margin && inner.Max().y <= outer.Max().y - margin;
}

bool Apart(const engine::ScreenRect& a, const engine::ScreenRect& b) {
    return a.Max().x <= b.min.x || b.Max().x <= a.min.x || a.Max().y <= b.min.y || b.Max().y <= a.min.y;
}

class WindowClipLayoutTest : public ::testing::TestWithParam<Phone> {};

TEST_P(WindowClipLayoutTest, TheClipCardAndItsLabelsSitCleanlyOnTheWinScreen) {
    const Phone& p = GetParam();
    const glm::vec4 safe{p.insets.x, p.insets.w, p.size.x - p.insets.x - p.insets.z,
                         p.size.y - p.insets.y - p.insets.w};
    GameWindow w(false, {}, p.size, safe);
    REQUIRE_OPEN(w);
    ASSERT_TRUE(WinFirstLevel(w));
    // The replay playing and the next button shown, stepped without drawing (large screens draw slowly).
    for (int i = 0; i < 180 && !(w.View().Shown("next") && w.Replay().Replay() && w.Replay().Replay()->Playing()); ++i)
        w.Frames(1, false);
    CounterReplay* replay = w.Replay().Replay();
    ASSERT_TRUE(replay && replay->Playing() && w.View().Shown("next"));
    GamePanel* panel = w.View().Panel();
    ASSERT_NE(panel, nullptr);

    const engine::ScreenRect card = RectOf(replay->view.Get());
    const engine::ScreenRect button = RectOf(replay->clipButton.Get());
    const engine::ScreenRect screen{{safe.x, safe.y}, {safe.z, safe.w}};
    EXPECT_TRUE(Inside(card, screen, 0.0f)) << "the card leaves the safe area";
    EXPECT_TRUE(Inside(button, card, 0.0f)) << "the clip button leaves its card";
    EXPECT_TRUE(Apart(card, RectOf(panel->nextBtn.Get()))) << "the card overlaps the next button";
    EXPECT_TRUE(Apart(card, RectOf(panel->zhengdongBtn.Get()))) << "the card overlaps the vibration toggle";

    // Every label the button shows fits on its plate, clear of the round corners.
    const float corner = std::min(button.size.x, button.size.y) * 0.12f;
    const std::pair<CounterReplay::ClipState, const char*> labels[] = {{CounterReplay::ClipState::None, "Save clip"},
                                                                       {CounterReplay::ClipState::Saving, "Saving 99%"},
                                                                       {CounterReplay::ClipState::Saved, "Clip saved"},
                                                                       {CounterReplay::ClipState::Failed, "Not saved"}};
    for (const auto& [state, text] : labels) {
        replay->ShowClipState(state, 0.995f);
        w.Frames(1);
        const engine::UiDrawnText* label = Drawn(w, text);
        ASSERT_NE(label, nullptr) << text << " was not drawn";
        EXPECT_TRUE(Inside({label->min, label->size}, button, corner)) << text << " runs over its plate";
        const engine::UiDrawnText* win = Drawn(w, "You win!");
        ASSERT_NE(win, nullptr);
        EXPECT_TRUE(Apart(card, {win->min, win->size})) << "the card covers the win text";
    }
    replay->ShowClipState(CounterReplay::ClipState::None);
    w.Frames(1);
    w.Save("clip-layout-" + std::to_string(p.size.x) + "x" + std::to_string(p.size.y) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowClipLayoutTest,
                         ::testing::Values(Phone{{540, 960}, {0, 0, 0, 0}}, Phone{{720, 1280}, {0, 48, 0, 32}},
                                           Phone{{1080, 2400}, {0, 110, 0, 64}},
                                           Phone{{1440, 3200}, {60, 150, 60, 120}}),
                         [](const ::testing::TestParamInfo<Phone>& param) {
                             return "s" + std::to_string(param.param.size.x) + "x" + std::to_string(param.param.size.y);
                         });

}  // namespace
}  // namespace wintest
