// The game in a hidden window under Xvfb: what the frames show and what the window's events reach.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <tuple>

#include "GameWindow.h"
#include "camera/MainCamera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/text/TextRaster.h"
#include "engine/text/TextShaper.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/GameController.h"
#include "game/GamePanel.h"

namespace wintest {
namespace {

// Channels run 0 to 255, so a marker colour is its fraction times 255: 0.3 gives 76.5, rounded to
// 77, and 0.8 gives 204.
constexpr Rgb kHandRing{77, 204, 255};  // the hand marker's colour (0.3, 0.8, 1.0)
constexpr Rgb kFootRing{255, 153, 51};  // the foot marker's colour (1.0, 0.6, 0.2)

// The defender's left hand and foot on screen, by the main camera's maths.
std::pair<glm::vec2, glm::vec2> ProjectedLimbs(GamePanel& panel) {
    // The limbs are read afresh on each call, so a result fits only the pose at that moment. Call
    // it again after frames that may move the limb, as the drag check does.
    glm::vec3 hand{0.0f}, foot{0.0f};
    panel.gameController->GetRoleHandFootPos(hand, foot);
    MainCamera* camera = MainCamera::Main();
    glm::vec3 h = camera->WorldToScreenPoint(hand), f = camera->WorldToScreenPoint(foot);
    return {{h.x, h.y}, {f.x, f.y}};
}

TEST(WindowGameTest, ScreenshotsWhileWaitingTouchOpenAndDragging) {
    GameWindow w;
    REQUIRE_OPEN(w);
    // Waiting for help: the prompt's pulse is at full opacity between 1.0 and 1.3 s.
    w.Frames(62, false);
    // At 60 frames a second the 62 undrawn frames end at about 1.03 s and these four at 1.1 s,
    // inside the pulse's bright span. Changing either count can move the picture out of it.
    w.Frames(4);
    w.Save("wait.png");
    engine::CapturedImage wait = w.Frame();
    EXPECT_GT(DistinctColours(wait), 200u) << "a blank frame";
    const engine::UiDrawnText* label = Drawn(w, "Level 1");
    ASSERT_NE(label, nullptr) << "the level label was not drawn";
    EXPECT_GT(BrightPixels(wait, label->min, label->size, 235), 300) << "no white letters where the level label is";
    ASSERT_NE(Drawn(w, "Help him!"), nullptr);

    auto help = w.View().CenterOf("help");
    ASSERT_TRUE(help);
    TapAt(w, *help);
    ASSERT_TRUE(w.StepUntilEvent("touch_open", 12.0f));
    w.Frames(4);
    w.Save("touch.png");
    GamePanel* panel = w.View().Panel();
    ASSERT_NE(panel, nullptr);
    engine::CapturedImage touch = w.Frame();
    // No frame is stepped between the capture and this projection, so the points belong to the
    // pose in the picture.
    auto [hand, foot] = ProjectedLimbs(*panel);
    EXPECT_TRUE(ColourNear(touch, hand, 10.0f, kHandRing, 45)) << "no hand ring at " << hand.x << "," << hand.y;
    EXPECT_TRUE(ColourNear(touch, foot, 10.0f, kFootRing, 45)) << "no foot ring at " << foot.x << "," << foot.y;
    EXPECT_GT(DistinctColours(touch), 200u);

    // Drag the hand: its ring follows the limb, the foot's is gone.
    w.Pointer().Press(hand);
    // The press gets a frame of its own before the pointer moves, so the drag starts at the hand's
    // position and not at an already shifted one.
    w.Frames(1, false);
    w.Frames(12, true, [&] { w.Pointer().MoveBy({4.0f, -2.0f}); });
    w.Save("drag.png");
    engine::CapturedImage drag = w.Frame();
    auto [handNow, footNow] = ProjectedLimbs(*panel);
    EXPECT_TRUE(ColourNear(drag, handNow, 12.0f, kHandRing, 45)) << "no hand ring at " << handNow.x << "," << handNow.y;
    // An absence check needs tighter limits (4 and 20) than the presence checks (12 and 45), or a
    // merely similar colour close by would count as the ring.
    EXPECT_FALSE(ColourNear(drag, footNow, 4.0f, kFootRing, 20)) << "the foot ring shows during a hand drag";
    w.Pointer().Release();
    w.Frames(1, false);
}

TEST(WindowGameTest, ScreenshotAfterTheWin) {
    GameWindow w;
    REQUIRE_OPEN(w);
    if (!WinFirstLevel(w)) {
        FAIL() << "the autoplay bot won no fight within 90 s of game time: " << w.Events().size()
               << " events, game time " << engine::Time::GameTime();
    }
    w.Frames(20);
    w.Save("win.png");
    engine::CapturedImage win = w.Frame();
    const engine::UiDrawnText* text = Drawn(w, "You win!");
    ASSERT_NE(text, nullptr);
    EXPECT_GT(BrightPixels(win, text->min, text->size, 235), 500);
    EXPECT_GT(DistinctColours(win), 200u);
}

// Ink of a rendered label (white letters) against the CPU rasterisation of a candidate text: the
// share of ink pixels that agree once both are aligned at their ink boxes' top-left corners.
double InkAgreement(const engine::CapturedImage& frame, const engine::UiDrawnText& drawn, engine::FontSet& fonts,
                    const std::string& candidate) {
    // The candidate is shaped with the drawn label's own language and pixel size, even when it is
    // the other script's text. The two scores for one label then differ only through the
    // characters.
    engine::ShapedText shaped = engine::ShapeText(
        fonts, {.text = candidate, .language = drawn.language, .pixelSize = drawn.pixelSize, .bold = true});
    engine::AlphaBitmap raster = engine::RasterizeText(fonts, shaped);
    // Ink boxes: the frame's rows run bottom to top, the raster's top to bottom.
    int x0 = static_cast<int>(drawn.min.x) - 4, x1 = static_cast<int>(drawn.min.x + drawn.size.x) + 4;
    int y0 = static_cast<int>(drawn.min.y) - 4, y1 = static_cast<int>(drawn.min.y + drawn.size.y) + 4;
    // Points outside the frame count as no ink. The box widened by 4 pixels, and the shifted
    // raster positions further down, may both reach past the picture's edge.
    auto ink = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return false;
        Rgb p = PixelAt(frame, x, y);
        return p.r > 200 && p.g > 200 && p.b > 200;
    };
    // fl is the leftmost ink column and ft the topmost ink row, which is the largest y because the
    // frame's rows run upward. The starting values, 1 << 30 and -1, also mean that no ink was
    // found.
    int fl = 1 << 30, ft = -1;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (ink(x, y)) fl = std::min(fl, x), ft = std::max(ft, y);
        }
    }
    // The same corner in the raster. Its rows run downward, so the top is the smallest y here and
    // both values are found with min.
    int rl = 1 << 30, rt = 1 << 30;
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            if (raster.At(x, y) >= 128) rl = std::min(rl, x), rt = std::min(rt, y);
        }
    }
    // With no ink on one side there is no corner to align. The 0.0 then fails the caller's 0.6
    // limit instead of passing as a match.
    if (ft < 0 || rl == (1 << 30)) return 0.0;
    int both = 0, either = 0;
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            bool r = raster.At(x, y) >= 128;
            // Columns are shifted and rows mirrored about the two corners: raster pixel (rl + 3,
            // rt + 5) is compared with frame pixel (fl + 3, ft - 5).
            bool f = ink(fl + (x - rl), ft - (y - rt));
            // Pixels blank on both sides are left out, otherwise the background would push every
            // score up. With 60 pixels inked in both and 80 in at least one, the result is 0.75.
            both += r && f;
            either += r || f;
        }
    }
    return either ? static_cast<double>(both) / either : 0.0;
}

// The parameters are the language tag, then the help, next and skip texts expected in that
// language.
class WindowLabelsTest
    : public ::testing::TestWithParam<std::tuple<const char*, const char*, const char*, const char*>> {};

TEST_P(WindowLabelsTest, LabelsRenderInTheLanguagesCharacters) {
    auto [lang, help, next, skip] = GetParam();
    GameWindow w(false, lang);
    REQUIRE_OPEN(w);
    GamePanel* panel = w.View().Panel();
    ASSERT_NE(panel, nullptr);
    // The help prompt at full opacity, the skip button shown by hand; then the next button in help's place.
    w.Frames(62, false);
    panel->btnJumpNext->gameObject().SetActive(true);
    w.Frames(2);
    engine::CapturedImage first = w.Frame();
    // The drawn labels are kept as copies because they are checked only after more frames have
    // been drawn, when the pointers from Drawn may no longer describe the first picture.
    std::vector<std::pair<const char*, engine::UiDrawnText>> labels;
    for (const char* text : {help, skip}) {
        const engine::UiDrawnText* d = Drawn(w, text);
        ASSERT_NE(d, nullptr) << text << " was not drawn";
        labels.emplace_back(text, *d);
    }
    w.Save(std::string("labels-") + lang + "-a.png");
    panel->helpBtn->gameObject().SetActive(false);
    panel->nextBtn->gameObject().SetActive(true);
    w.Frames(2);
    engine::CapturedImage second = w.Frame();
    const engine::UiDrawnText* d = Drawn(w, next);
    ASSERT_NE(d, nullptr) << next << " was not drawn";
    w.Save(std::string("labels-") + lang + "-b.png");

    // Each label agrees with its own characters far better than with the other script's.
    std::string otherLang = std::string(lang) == "zh-Hant" ? "zh-Hans" : "zh-Hant";
    // Every text used as a parameter needs an entry here, in both directions, since at() throws
    // for a missing key. A new language row means new pairs.
    const std::map<std::string, std::string> other = {{"帮助他！", "幫助他！"}, {"幫助他！", "帮助他！"},
                                                      {"继续", "繼續"},         {"繼續", "继续"},
                                                      {"跳过", "跳過"},         {"跳過", "跳过"}};
    engine::FontSet fonts;
    auto check = [&](const engine::CapturedImage& frame, const std::string& text, const engine::UiDrawnText& drawn) {
        EXPECT_EQ(drawn.language, lang);
        double own = InkAgreement(frame, drawn, fonts, text);
        double wrong = InkAgreement(frame, drawn, fonts, other.at(text));
        // Both limits must hold. An own score of 0.75 against 0.72 for the other script fails, as
        // the lead is under 0.05, while 0.75 against 0.60 passes.
        EXPECT_GT(own, 0.6) << text;
        EXPECT_GT(own, wrong + 0.05) << text << " reads as " << other.at(text);
    };
    for (const auto& [text, drawn] : labels) check(first, text, drawn);
    check(second, next, *d);
}

INSTANTIATE_TEST_SUITE_P(Chinese, WindowLabelsTest,
                         ::testing::Values(std::make_tuple("zh-Hans", "帮助他！", "继续", "跳过"),
                                           std::make_tuple("zh-Hant", "幫助他！", "繼續", "跳過")),
                         [](const auto& param) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the tag with its hyphen can't be used directly.
                             return std::string(std::get<0>(param.param)) == "zh-Hans" ? "Hans" : "Hant";
                         });

// Mouse events pushed into SDL's queue, as a person's clicks and drags would arrive.
void PushMouse(Uint32 type, glm::vec2 screen) {
    SDL_Event e{};
    e.type = type;
    // The 960 must equal the window's height. Screen point (5, 5), near the bottom left, becomes
    // window point (5, 955); fractions are cut off.
    int x = static_cast<int>(screen.x), y = 960 - static_cast<int>(screen.y);  // window: top-left origin
    if (type == SDL_MOUSEMOTION) {
        // The left button is marked as held, which makes the motion a drag and not a hover.
        e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y, e.button.clicks = 1;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    // SDL copies the event into its queue and nothing reacts yet. The caller has to step a frame
    // for the game to receive it.
    SDL_PushEvent(&e);
}

// The touch events that matter, in order: (name, bone, from_begin).
std::vector<std::string> TouchTrail(const std::vector<nlohmann::json>& events) {
    // Other events are dropped, and missing fields fall back to defaults. A limb event with bone
    // 17 and from_begin true becomes "limb 17 begin"; without from_begin it becomes "limb 17
    // more".
    std::vector<std::string> trail;
    for (const auto& e : events) {
        std::string name = e.value("event", "");
        if (name == "help" || name == "touch_open") trail.push_back(name);
        if (name == "limb")
            trail.push_back("limb " + std::to_string(e.value("bone", 0)) +
                            (e.value("from_begin", false) ? " begin" : " more"));
    }
    return trail;
}

TEST(WindowEventsTest, SdlMouseEventsReachTheGameAsInHeadlessScripts) {
    // The headless run of the same play, through the scripted pointer.
    std::string dir = std::string(std::getenv("CP_WINDOW_OUT") ? std::getenv("CP_WINDOW_OUT") : ".");
    std::string script = dir + "/events-script.txt", eventsFile = dir + "/events-headless.jsonl";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the command reads it.
    std::ofstream(script) << "tap @help\nwait-for touch_open\npress @hand\nmove 20 -10 0.1\nrelease\nwait 0.1\npress "
                             "10 10\nrelease\nwait 0.1\n";
    std::string command = std::string(COUNTERPOSE_BIN) + " --headless --seed 7 --data-dir " + dir +
                          "/events-data --script " + script + " --events " + eventsFile + " > /dev/null 2>&1";
    // A file left by an earlier run must go first, or its events could be taken for this run's.
    std::remove(eventsFile.c_str());
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<nlohmann::json> headless;
    std::ifstream in(eventsFile);
    for (std::string line; std::getline(in, line);) headless.push_back(nlohmann::json::parse(line));

    GameWindow w(true);
    REQUIRE_OPEN(w);
    w.Frames(2);
    // Headless screens are 1080 x 1920: the window's is half that, and so are the targets' centres.
    auto help = w.View().CenterOf("help");
    ASSERT_TRUE(help);
    PushMouse(SDL_MOUSEBUTTONDOWN, *help);
    w.Frames(1);
    PushMouse(SDL_MOUSEBUTTONUP, *help);
    w.Frames(1);
    ASSERT_TRUE(w.StepUntilEvent("touch_open", 12.0f));
    auto hand = w.View().CenterOf("hand");
    ASSERT_TRUE(hand);
    PushMouse(SDL_MOUSEBUTTONDOWN, *hand);
    w.Frames(1);
    // The last step is at 6 x 1.5 = 9 and 6 x -0.75 = -4.5, the very point of the release below,
    // so letting go adds no further movement.
    for (int i = 1; i <= 6; ++i) {
        PushMouse(SDL_MOUSEMOTION, *hand + glm::vec2(1.5f * i, -0.75f * i));
        w.Frames(1);
    }
    PushMouse(SDL_MOUSEBUTTONUP, *hand + glm::vec2(9.0f, -4.5f));
    w.Frames(6);
    // This matches the script's press at 10 10 on a screen twice the size. It lies away from the
    // limbs and must add no entry to the trail.
    PushMouse(SDL_MOUSEBUTTONDOWN, {5.0f, 5.0f});
    w.Frames(1);
    PushMouse(SDL_MOUSEBUTTONUP, {5.0f, 5.0f});
    w.Frames(6);

    std::vector<std::string> expected = {"help", "touch_open", "limb 17 begin", "limb 17 more"};
    // The headless trail is held to a fixed list first; comparing only the two runs would also
    // pass if both were empty.
    EXPECT_EQ(TouchTrail(headless), expected);
    EXPECT_EQ(TouchTrail(w.Events()), TouchTrail(headless));

    // Focus: lost pauses the game, regained resumes it.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    w.Frames(1);
    EXPECT_TRUE(engine::Engine::Get().Paused());
    // The same struct can be reused because the queue holds its own copy of the first event.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&focus);
    w.Frames(1);
    EXPECT_FALSE(engine::Engine::Get().Paused());
}

// Watching does not change the game: a headless run gives the same events whether or not it saves
// screenshots on the way (log lines and memory figures aside).
TEST(WindowShotsTest, ScreenshotsLeaveAHeadlessRunsEventsAsTheyAre) {
    std::string dir = std::string(std::getenv("CP_WINDOW_OUT") ? std::getenv("CP_WINDOW_OUT") : ".");
    std::string script = dir + "/shots-script.txt";
    std::ofstream(script) << "tap @help\nwait-for touch_open\npress @hand\nmove 60 -30 0.5\nwait 1\nrelease\nwait 3\n";
    auto run = [&](const std::string& name, const std::string& extra) {
        std::string events = dir + "/" + name + ".jsonl";
        std::string data = dir + "/" + name + "-data";
        std::remove(events.c_str());
        // Each run starts without its old data folder, so progress saved by an earlier run can't
        // alter the events.
        std::system(("rm -rf " + data).c_str());
        std::string command = std::string(COUNTERPOSE_BIN) + " --headless --seed 3 --data-dir " + data + " --script " +
                              script + " --seconds 14 --events " + events + extra + " > /dev/null 2>&1";
        // EXPECT is used because GoogleTest's ASSERT macros return without a value, which a lambda
        // returning a vector does not allow.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<nlohmann::json> out;
        std::ifstream in(events);
        for (std::string line; std::getline(in, line);) {
            nlohmann::json e = nlohmann::json::parse(line);
            if (e["event"] == "log") continue;
            // Erasing a key that an event lacks does nothing, so this needs no test of the event's
            // kind.
            e.erase("heap_kb");
            e.erase("rss_kb");
            out.push_back(std::move(e));
        }
        return out;
    };
    auto plain = run("shots-plain", "");
    auto watched =
        run("shots-watched", " --screenshot-at 5 " + dir + "/shot-a.png --screenshot-at 9 " + dir + "/shot-b.png");
    ASSERT_GE(plain.size(), 5u) << "the run played no fight";
    std::ifstream shot(dir + "/shot-b.png");
    ASSERT_TRUE(shot) << "the run went on without its screenshots (no offscreen rendering under this X server)";
    // Equal sizes must be asserted before the loop, which indexes both lists by the length of the
    // plain one.
    ASSERT_EQ(watched.size(), plain.size()) << "a run that takes screenshots has other events";
    for (size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(watched[i], plain[i]) << "event " << i << " differs";
    }
}

}  // namespace
}  // namespace wintest
