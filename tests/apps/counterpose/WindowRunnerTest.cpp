/*
 * Drives a window runner offscreen at a fixed step and checks what it leaves behind: image files,
 * frame counts and elapsed game time. Both run tests fill a WindowRunDef, have
 * WindowRunner::Create turn it into a runner, and pass Run a callback that advances the test's own
 * Engine by dt. The last test calls ParseScreenshotAt directly and needs no window.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "apps/counterpose/WindowRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/render/TestStage.h"

namespace app {
namespace {

TEST(WindowRunnerTest, ScriptedRunTakesItsScreenshotsAndStops) {
    namespace fs = std::filesystem;
    const char* out = std::getenv("CP_RENDER_OUT");
    fs::path dir = fs::path(out ? out : ".") / "runner";
    // Images left by an earlier run would satisfy the existence checks below, so the folder is
    // emptied first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Device::SetDataFolder((dir / "data").string());

    engine::Engine engine;
    engine::BuildTestStage(engine.GetScene());
    WindowRunDef def;
    def.window.offscreen = true;
    def.fixedStep = true;
    // The shots are listed out of time order on purpose. No quit time is set, so the run ends by
    // itself after the later one, near 0.5 s.
    def.shots = {{0.5f, (dir / "half.png").string()}, {0.25f, (dir / "quarter.png").string()}};
    def.drawUi = [](engine::UiLayer& ui) { ui.Text({.text = "Level 1", .position = {540, 1740}, .size = 92}); };
    auto runner = WindowRunner::Create(def);
    ASSERT_TRUE(runner) << runner.Error();
    EXPECT_EQ(WindowRunner::Current(), runner.Value().get());
    int frames = 0;
    bool requested = false;
    int code = runner.Value()->Run(engine.GetScene(), [&](float dt) {
        engine.Frame(dt);
        if (++frames == 3 && !requested) {
            runner.Value()->RequestShot();  // what the game's screenshot call does
            requested = true;
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(engine::Time::GameTime(), 0.5f, 0.02f);
    EXPECT_TRUE(fs::exists(dir / "quarter.png"));
    EXPECT_TRUE(fs::exists(dir / "half.png"));
    // The shot requested in the third callback is named after the game time of that frame, 3/60 =
    // 0.05 s, and lands in the data folder set above.
    EXPECT_TRUE(fs::exists(dir / "data" / engine::ScreenshotFileName(3.0f / 60.0f)))
        << engine::ScreenshotFileName(3.0f / 60.0f);
    EXPECT_GT(runner.Value()->StartupSeconds(), 0.0);
}

// A hit-stop holds the picture in wall time only: the game runs the same frames to the same time.
TEST(WindowRunnerTest, AHoldPresentsThePictureAgainWithoutSteppingTheGame) {
    engine::Engine engine;
    engine::BuildTestStage(engine.GetScene());
    WindowRunDef def;
    def.window.offscreen = true;
    def.fixedStep = true;
    def.quitAfterSeconds = 0.25f;
    int frames = 0;
    int asked = 0;
    // Reads frames by reference, so only the query made after the fifth frame gets a hold. 0.08 s
    // is longer than four steps of 1/60 s.
    def.holdPicture = [&] {
        ++asked;
        return frames == 5 ? 0.08 : 0.0;
    };
    auto runner = WindowRunner::Create(def);
    ASSERT_TRUE(runner) << runner.Error();
    const double startedAt = engine::Time::GameTimeExact();
    EXPECT_EQ(runner.Value()->Run(engine.GetScene(),
                                  [&](float dt) {
                                      engine.Frame(dt);
                                      ++frames;
                                  }),
              0);
    // 0.25 s at 60 steps a second is 15 frames.
    EXPECT_EQ(frames, 15) << "a quarter of a second of game time, held or not";
    EXPECT_NEAR(engine::Time::GameTimeExact() - startedAt, 0.25, 1e-4);
    EXPECT_EQ(runner.Value()->FramesRun(), 15);
    EXPECT_GT(runner.Value()->FramesPresented(), runner.Value()->FramesRun()) << "the held picture is shown again";
    EXPECT_EQ(asked, 14) << "asked after every frame but the last";
}

TEST(WindowRunnerTest, ParsesScreenshotAt) {
    std::vector<std::string> args = {"--screenshot-at", "2.5", "a.png", "--screenshot-at", "x", "b.png"};
    std::vector<ScheduledShot> shots;
    std::string error;
    size_t i = 0;
    ASSERT_TRUE(ParseScreenshotAt(args, i, shots, error));
    // The option and its two values are consumed, so i now stands on the second option, whose time
    // "x" is refused next.
    EXPECT_EQ(i, 3u);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_FLOAT_EQ(shots[0].seconds, 2.5f);
    EXPECT_EQ(shots[0].file, "a.png");
    EXPECT_FALSE(ParseScreenshotAt(args, i, shots, error));
    EXPECT_NE(error.find("needs a game time"), std::string::npos) << error;
    // Index 1 holds "2.5", which is not the option. False with an empty error means "not mine",
    // while false with a message means a bad value.
    size_t j = 1;
    error.clear();
    EXPECT_FALSE(ParseScreenshotAt(args, j, shots, error));
    EXPECT_TRUE(error.empty());
}

}  // namespace
}  // namespace app
