#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/Renderer.h"
#include "engine/window/Window.h"

namespace engine {
class Scene;
}

namespace app {

/// A screenshot a scripted run takes at a game time (`--screenshot-at S FILE`).
struct ScheduledShot {
    float seconds = 0.0f;
    std::string file;  ///< empty: the data folder, named after the time since start
};

/// How the window run goes.
struct WindowRunDef {
    engine::WindowDef window;
    engine::RendererDef renderer;
    engine::SceneLighting lighting;
    std::vector<ScheduledShot> shots;
    /// Game seconds to run (0: until the window closes, or until the last scheduled shot when there are some).
    float quitAfterSeconds = 0.0f;
    /// Scripted runs step the game by 1/60 s per frame whatever the wall clock says, so screenshots
    /// show the same moment on slow software GL; interactive runs follow real time.
    bool fixedStep = false;
    /// Feed the game's pointer from the window's mouse and touch events (scripted runs feed their own).
    bool windowPointer = true;
    /// Draw only the frames that are saved as screenshots (headless runs that take some).
    bool drawOnlyShots = false;
    /// Game time at which the GL context is destroyed and made anew, as on a phone that went to the
    /// background and came back (< 0: never).
    float recreateContextAt = -1.0f;
    /// The screen's safe area (x, y from the bottom-left, width, height in pixels); empty: the whole window.
    std::optional<glm::vec4> safeArea;
    /// Draws the interface over the scene (the play screen's canvas); may be empty.
    std::function<void(engine::UiLayer& ui)> drawUi;
    /// Asked after every game frame: wall seconds to hold the picture before the next one (a hit-stop;
    /// at most kMaxHoldSeconds). The game is not stepped meanwhile, and the time held never reaches it:
    /// game time and every event stay as they are. May be empty.
    std::function<double()> holdPicture;
    /// Wraps the window's pointer source before it is installed (the replay recorder); empty: as it is.
    std::function<std::unique_ptr<engine::PointerSource>(std::unique_ptr<engine::PointerSource>)> wrapPointer;
};

/// The window's main loop: events, one engine frame of real time, render (scene through the main
/// camera, then the interface), present; screenshots on F12, on request and at scheduled times.
class WindowRunner {
public:
    /// The longest hold one frame can ask for (wall seconds).
    static constexpr double kMaxHoldSeconds = 0.25;

    /// Opens the window and the renderer; the error says why not (no display, no GL 3.3).
    static engine::Result<std::unique_ptr<WindowRunner>> Create(const WindowRunDef& def);
    ~WindowRunner();

    /// Runs frames until the window closes or the run's time is over; `frame` advances the game by dt
    /// seconds (Runtime::Frame). Returns the exit code (0, or 1 when a screenshot failed).
    int Run(engine::Scene& scene, const std::function<void(float dt)>& frame);

    /// Saves the next rendered frame as a PNG at `path` (empty: the data folder, named after the
    /// game time: what the game's ToTakeShot asks for).
    void RequestShot(std::string path = {});
    /// Replaces the interface drawing of the run's definition.
    void SetDrawUi(std::function<void(engine::UiLayer& ui)> drawUi) { def_.drawUi = std::move(drawUi); }
    /// Sets the wrapper of the window's pointer source (before Run).
    void SetPointerWrap(decltype(WindowRunDef::wrapPointer) wrap) { def_.wrapPointer = std::move(wrap); }
    /// Replaces the hit-stop query of the run's definition.
    void SetHoldPicture(std::function<double()> hold) { def_.holdPicture = std::move(hold); }
    /// Game frames run and pictures presented by Run so far (a hold presents without running).
    long FramesRun() const { return framesRun_; }
    long FramesPresented() const { return framesPresented_; }
    /// Scheduled screenshots not yet due.
    size_t ScheduledShotsLeft() const { return def_.shots.size() - nextShot_; }
    /// Ends Run after the frame in progress.
    void Quit() { quit_ = true; }
    /// The runner of this process while it lives (the game's screenshot call reaches it here).
    static WindowRunner* Current();

    engine::Window& GetWindow() { return *window_; }
    engine::Renderer& GetRenderer() { return *renderer_; }
    /// Seconds from Create to the end of the first presented frame.
    double StartupSeconds() const { return startupSeconds_; }

private:
    WindowRunner() = default;
    /// The camera the game projects with, as plain data (a default side view when there is none).
    static engine::CameraView MainCameraView();
    bool RenderFrame(engine::Scene& scene);
    /// Loses the GL context and goes on with a new one (the renderer makes its objects anew).
    void RecreateContext();

    WindowRunDef def_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Renderer> renderer_;
    std::vector<std::string> pendingShots_;
    double createdAt_ = 0.0;
    double startupSeconds_ = 0.0;
    size_t nextShot_ = 0;
    bool quit_ = false;
    bool contextRecreated_ = false;
    bool noContext_ = false;  ///< a new context could not be made: nothing is drawn any more
    long framesRun_ = 0;
    long framesPresented_ = 0;
};

/// Reads "--screenshot-at S FILE" at args[i] (advancing i past it); false with `error` on bad input,
/// false without an error when args[i] is some other option.
bool ParseScreenshotAt(const std::vector<std::string>& args, size_t& i, std::vector<ScheduledShot>& shots,
                       std::string& error);

}  // namespace app
