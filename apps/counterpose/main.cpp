#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifdef CP_SDL_MAIN
#include <SDL_main.h>
#endif

#include <chrono>
#include <filesystem>

#include "apps/counterpose/AutoplayBot.h"
#include "apps/counterpose/ClipMaker.h"
#include "apps/counterpose/GameSession.h"
#include "apps/counterpose/HeadlessRunner.h"
#include "apps/counterpose/Options.h"
#include "apps/counterpose/ReplayRun.h"
#include "apps/counterpose/ReplayScreen.h"
#include "apps/counterpose/Script.h"
#include "apps/counterpose/ScriptRunner.h"
#include "apps/counterpose/WindowRunner.h"
#include "content/HubTemplate.h"
#include "content/PlayScene.h"
#include "engine/assets/AssetFS.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Events.h"
#include "engine/platform/LogFile.h"
#include "engine/render/UiCanvasDrawer.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Screen.h"
#include "game/FightFeedback.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"
#include "replay/CounterReplay.h"

namespace app {
#ifdef CP_SDL_MAIN
void InstallAndroidServices();
void ApplyAndroidSafeArea();
#endif
}  // namespace app

namespace {

constexpr float kStep = 1.0f / 60.0f;

/// The window's own options, taken out of the command line before the shared parser sees it.
struct WindowOptions {
    std::vector<app::ScheduledShot> shots;
    int width = 540;
    int height = 960;
    int msaa = -1;  ///< < 0: 4, or none on a software rasteriser
};

const char* WindowUsage() {
    return "window options:\n"
           "  --screenshot-at S FILE  save the screen at game time S as FILE (repeatable; headless runs\n"
           "                          render offscreen for it where they can)\n"
           "  --window-size WxH       the window's size in pixels (default 540x960)\n"
           "  --msaa N                multisample anti-aliasing samples (default 4, none on software GL)\n"
           "  F12 in the window saves a screenshot in the data folder\n";
}

bool ParseInt(const std::string& text, int& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// Removes the window options from `args`; false with `error` on a bad one.
bool TakeWindowOptions(std::vector<std::string>& args, WindowOptions& out, std::string& error) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size();) {
        if (app::ParseScreenshotAt(args, i, out.shots, error)) continue;
        if (!error.empty()) return false;
        const std::string& a = args[i];
        if (a == "--window-size" || a == "--msaa") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            const std::string& v = args[i + 1];
            if (a == "--msaa") {
                if (!ParseInt(v, out.msaa) || out.msaa < 0 || out.msaa > 16) {
                    error = "--msaa needs a number of samples from 0 to 16, not \"" + v + "\"";
                    return false;
                }
            } else {
                size_t x = v.find('x');
                if (x == std::string::npos || !ParseInt(v.substr(0, x), out.width) ||
                    !ParseInt(v.substr(x + 1), out.height) || out.width < 64 || out.height < 64 || out.width > 16384 ||
                    out.height > 16384) {
                    error = "--window-size needs WIDTHxHEIGHT, each from 64 to 16384, not \"" + v + "\"";
                    return false;
                }
            }
            i += 2;
            continue;
        }
        rest.push_back(a);
        ++i;
    }
    args = std::move(rest);
    return true;
}

app::WindowRunDef RunDefFor(const app::Options& options, const WindowOptions& w, bool offscreen,
                            const app::ReplayPlayback* playback) {
    app::WindowRunDef def;
    def.window.width = w.width;
    def.window.height = w.height;
    def.window.offscreen = offscreen;
    if (offscreen) {
        // A headless run that takes screenshots is the same run as without them: the game's screen
        // (and with it every press position and drag scale) keeps the headless size, and only the
        // frames that are saved are drawn.
        def.window.width = engine::Screen::kHeadlessWidth;
        def.window.height = engine::Screen::kHeadlessHeight;
        def.drawOnlyShots = true;
    }
    if (options.screenWidth > 0) {
        def.window.width = options.screenWidth;
        def.window.height = options.screenHeight;
    }
    def.window.gles = options.gles;
    def.recreateContextAt = static_cast<float>(options.recreateContextAt);
    if (options.safeInsets != std::array<int, 4>{})
        def.safeArea = options.SafeAreaFor(def.window.width, def.window.height);
    if (playback) {
        // The recorded pointer positions are pixels of the recorded run's screen.
        def.window.width = playback->data.screenWidth;
        def.window.height = playback->data.screenHeight;
    }
    def.renderer.msaaSamples = w.msaa < 0 ? 4 : w.msaa;
    def.shots = w.shots;
    // Scripted, autoplayed, replayed and screenshot runs are reproducible: one 1/60 s step per frame.
    def.fixedStep =
        offscreen || !options.script.empty() || options.autoplay || !options.replay.empty() || !w.shots.empty();
    def.windowPointer = options.script.empty() && !options.autoplay && options.replay.empty();
    if (options.seconds >= 0) {
        def.quitAfterSeconds = static_cast<float>(options.seconds);
    } else if (!options.script.empty()) {
        def.quitAfterSeconds = 3600.0f;  // the script's end stops the run; this only stops one that never ends
    } else if (options.autoplay) {
        def.quitAfterSeconds = options.levels > 0 ? 1800.0f : (offscreen ? 30.0f : 0.0f);
    } else if (playback) {
        def.quitAfterSeconds = 3600.0f;  // the recording's end stops the run
    }
    return def;
}

// Software rasterisers pay for every sample: there the frame is drawn once per pixel.
bool SoftwareGl(const std::string& driverInfo) {
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader"}) {
        if (driverInfo.find(name) != std::string::npos) return true;
    }
    return false;
}

engine::Result<std::unique_ptr<app::WindowRunner>> OpenRunner(app::WindowRunDef def, const WindowOptions& w) {
    auto runner = app::WindowRunner::Create(def);
    if (!runner || w.msaa >= 0 || !SoftwareGl(runner.Value()->GetRenderer().DriverInfo())) return runner;
    runner.Value().reset();  // one window at a time
    def.renderer.msaaSamples = 0;
    engine::Log("window: software GL, multisampling off");
    return app::WindowRunner::Create(def);
}

// Saves `replay` as a clip at `path` and says how it went.
bool SaveClip(const CounterReplay& replay, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    auto made = app::SaveCounterClip(replay, path);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!made) {
        engine::Log("clip: " + made.Error());
        std::fprintf(stderr, "counterpose: clip not saved: %s\n", made.Error().c_str());
        return false;
    }
    char encoded[64];
    std::snprintf(encoded, sizeof encoded, ", encoded in %.2f s", took);
    const std::string line = "clip: " + app::DescribeClip(path, made.Value()) + encoded;
    engine::Log(line);
    std::fprintf(stderr, "counterpose: %s\n", line.c_str());
    return true;
}

// The game in a window (or a hidden one): the same play scene, script, bot and events as headless runs.
int RunWindowed(const app::Options& options, app::WindowRunner& runner, app::ReplayPlayback* playback, bool fixedStep) {
    std::optional<std::vector<app::ScriptCommand>> script;
    if (!options.script.empty()) {
        script = app::LoadScript(options.script);
        if (!script) return 1;
    }
    if (runner.GetWindow().Offscreen()) engine::AudioDevice::UseNull();  // nobody listens to a hidden window
    int exitCode = 0;
    {
        engine::ScriptPointer* pointer = nullptr;
        // Every run is recorded, but a playback is not recorded again.
        std::optional<app::ReplayRecorder> recorder;
        if (playback) {
            playback->Install();
        } else {
            recorder.emplace(options, fixedStep, kStep);
            if (script || options.autoplay) {
                auto owned = std::make_unique<engine::ScriptPointer>();
                pointer = owned.get();
                recorder->Install(std::move(owned));
            } else {
                runner.SetPointerWrap([&recorder](std::unique_ptr<engine::PointerSource> source) {
                    return recorder->Wrap(std::move(source));
                });
            }
        }
        engine::Runtime engine;
        engine::Pointer::Attach(engine.GetEngine());
        engine::Scene& scene = engine.GetScene();
        app::GameSession session;
        session.recorder = recorder ? &*recorder : nullptr;
        session.playback = playback;
        session.Start(engine, pointer, options, std::move(script), kStep);
        bool clipSaved = options.clipOnWin.empty();
        // F12 goes through the game's own screenshot call, as a button of the game would.
        runner.GetWindow().onScreenshot = [&runner] {
            if (GlobalHandle* hub = GlobalHandle::Instance())
                hub->ToTakeShot();
            else
                runner.RequestShot();
        };

        // A decisive contact holds the picture a moment (wall time only).
        // The feedback is found once per load of the play scene and held by a handle.
        runner.SetHoldPicture([&scene, feedback = engine::Ref<FightFeedback>()]() mutable {
            if (!feedback) {
                engine::GameObject* go = scene.Find("FightFeedback");
                feedback.Reset(go ? go->GetComponent<FightFeedback>() : nullptr);
            }
            return feedback ? feedback->TakeHitStop() : 0.0;
        });
        engine::UiCanvasDrawer drawer({.painters = engine::GameSpritePainters()});
        // The counter replay's picture over the win screen, and the clips the button and F9 ask for: made
        // a few pictures a frame while the game goes on.
        app::ReplayScreen replayScreen(scene, drawer);
        runner.GetWindow().onClip = [&replayScreen] { replayScreen.SaveClipKey(); };
        runner.SetDrawUi([&](engine::UiLayer& ui) {
            replayScreen.BeforeUi();
            drawer.Draw(scene, ui, engine::Time::GameTime());
        });

        bool scriptFailed = false;
        int code = runner.Run(scene, [&](float dt) {
            // The same turn as a headless run's, so a run that takes screenshots is the same run.
            const auto turn = session.Drive(engine::Time::GameTimeExact(), options, runner.ScheduledShotsLeft() == 0);
            if (turn != app::GameSession::Turn::Play) {
                scriptFailed = turn == app::GameSession::Turn::Failed;
                runner.Quit();
                return;
            }
#ifdef CP_SDL_MAIN
            app::ApplyAndroidSafeArea();
#endif
            engine.Frame(dt);
            if (!clipSaved) {
                CounterReplay* replay = replayScreen.Replay();
                if (replay && replay->Playing()) {
                    clipSaved = true;
                    if (!SaveClip(*replay, options.clipOnWin)) scriptFailed = true;
                }
            }
        });
        exitCode = std::max(scriptFailed ? 1 : code, session.Finish(options));
        if (!clipSaved) {
            std::fprintf(stderr, "counterpose: no counter won a level: no clip saved\n");
            exitCode = std::max(exitCode, 1);
        }
        runner.GetWindow().onClip = nullptr;
        if (recorder) recorder->Save();
    }
    engine::Pointer::Reset();
    return std::max(exitCode, app::CloseRun());
}

}  // namespace

int main(int argc, char** argv) {
    // One context for the whole run, current before anything reads a setting.
    engine::Context context;
    context.MakeCurrent();
#ifdef CP_SDL_MAIN
    app::InstallAndroidServices();
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    WindowOptions windowOptions;
    if (!TakeWindowOptions(args, windowOptions, error)) {
        std::fprintf(stderr, "counterpose: %s\n%s%s", error.c_str(), app::Usage(), WindowUsage());
        return 2;
    }
    auto options = app::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "counterpose: %s\n%s%s", error.c_str(), app::Usage(), WindowUsage());
        return 2;
    }
    if (options->help) {
        std::fputs(app::Usage(), stdout);
        std::fputs(WindowUsage(), stdout);
        return 0;
    }
    if (options->hasWindowQuery) {
        // A hidden window with a working GL 3.3 context and renderer means a real one opens too.
        app::WindowRunDef def;
        def.window.offscreen = true;
        def.window.width = def.window.height = 64;
        def.window.gles = options->gles;
        auto probe = app::WindowRunner::Create(def);
        if (!probe) std::fprintf(stderr, "counterpose: no window: %s\n", probe.Error().c_str());
        return probe ? 0 : 1;
    }

    // The assets first: the catalogue check below already reads them.
    if (!options->assets.empty()) {
        auto assets = engine::assets::Open(options->assets);
        if (!assets) {
            std::fprintf(stderr, "counterpose: --assets: %s\n", assets.Error().c_str());
            return 2;
        }
        engine::assets::Mount(std::move(assets.Value()));
    }

    if (options->levelCode && !content::PlayableLevelCode(*options->levelCode)) {
        std::fprintf(stderr, "counterpose: --level-code %d names no attack of the catalogue\n", *options->levelCode);
        return 2;
    }

    bool offscreen = options->headless;
    // A clip needs GL: a headless run that saves one draws offscreen, as for screenshots.
    if (options->headless && windowOptions.shots.empty() && options->clipOnWin.empty())
        return app::RunHeadless(*options);
    std::unique_ptr<app::ReplayPlayback> playback;
    if (!options->replay.empty()) {
        playback = app::ReplayPlayback::Prepare(*options);
        if (!playback) return 1;
    }
    app::EnsureSeed(*options);
    if (!app::PrepareRun(*options)) return 1;
    const app::WindowRunDef runDef = RunDefFor(*options, windowOptions, offscreen, playback.get());
    auto runner = OpenRunner(runDef, windowOptions);
    if (!runner) {
        if (offscreen) {
            std::fprintf(stderr,
                         "counterpose: cannot render the screenshots here (%s); running headless without them\n",
                         runner.Error().c_str());
        } else {
            std::fprintf(stderr, "counterpose: cannot open a window (%s); running headless\n", runner.Error().c_str());
        }
        std::string ignored;
        engine::Events::Close(ignored);  // RunHeadless opens it again
        return app::RunHeadless(*options);
    }
    return RunWindowed(*options, *runner.Value(), playback.get(), runDef.fixedStep);
}
