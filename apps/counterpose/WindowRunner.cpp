/*
 * Runs the game in a window: owns the window and the renderer, drives the loop and writes
 * screenshots. A normal turn of Run pumps events, advances the game by one step, queues the shots
 * that have come due and draws; RenderFrame saves whatever is queued before presenting. Scheduled
 * shots, the window's callback and the engine's screenshot handler share that one queue. A failed
 * picture makes Run return 1 in the end, but does not stop the loop.
 */
#include "apps/counterpose/WindowRunner.h"

#include "apps/counterpose/Options.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Device.h"
#include "engine/render/ScreenshotRequest.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Screen.h"
#include "src/camera/MainCamera.h"

namespace app {
namespace {

WindowRunner* gCurrent = nullptr;

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

engine::Result<std::unique_ptr<WindowRunner>> WindowRunner::Create(const WindowRunDef& def) {
    using R = engine::Result<std::unique_ptr<WindowRunner>>;
    std::unique_ptr<WindowRunner> r(new WindowRunner());
    r->createdAt_ = Now();
    r->def_ = def;
    // Without multisampling the frame goes straight into the window: one full-screen copy less, which
    // counts on software GL.
    r->def_.renderer.drawIntoWindow = def.renderer.msaaSamples <= 1;
    // Drawing the scene straight into the window needs a depth buffer there; otherwise the window
    // does without one.
    r->def_.window.depthBuffer = r->def_.renderer.drawIntoWindow;
    auto window = engine::Window::Create(r->def_.window);
    if (!window) return R::Fail(window.Error());
    r->window_ = std::move(window.Value());
    if (def.safeArea) engine::Screen::SetSafeArea(*def.safeArea);
    auto renderer = engine::Renderer::Create(r->def_.renderer);
    if (!renderer) return R::Fail("renderer: " + renderer.Error());
    r->renderer_ = std::move(renderer.Value());
    // Run walks the shots with one cursor and reads the last one as the end time, so they must be
    // in time order.
    std::sort(r->def_.shots.begin(), r->def_.shots.end(),
              [](const ScheduledShot& a, const ScheduledShot& b) { return a.seconds < b.seconds; });
    // The raw pointer stays valid when the unique_ptr is handed out, since the runner itself does
    // not move.
    r->window_->onScreenshot = [raw = r.get()] { raw->RequestShot(); };
    gCurrent = r.get();
    engine::ScreenshotRequestHandler() = [raw = r.get()] { raw->RequestShot(); };
    engine::Log("window: " + r->window_->VideoDriver() + ", " + r->renderer_->DriverInfo());
    return r;
}

WindowRunner::~WindowRunner() {
    // When a runner created later has taken over the handler, it is left alone.
    if (gCurrent == this) {
        gCurrent = nullptr;
        engine::ScreenshotRequestHandler() = nullptr;
    }
    // The source was made by this window, so it is taken out before the window goes.
    if (def_.windowPointer) engine::Pointer::SetSource(nullptr);
    renderer_.reset();  // GL objects go while the context lives
}

WindowRunner* WindowRunner::Current() { return gCurrent; }

void WindowRunner::RequestShot(std::string path) { pendingShots_.push_back(std::move(path)); }

// Without a main camera a fixed pose is used, and the field of view and clip planes keep their
// CameraView defaults.
engine::CameraView WindowRunner::MainCameraView() {
    engine::CameraView view;
    if (MainCamera* cam = MainCamera::Main()) {
        // The drawn pose: kicks and follows move the picture, never the game's projection.
        view.position = cam->DrawPosition();
        view.rotation = cam->DrawRotation();
        view.verticalFovDegrees = cam->fieldOfView;
        view.nearClip = cam->nearClip;
        view.farClip = cam->farClip;
    } else {
        // No rig yet: the fight's side view.
        view.position = {5.6f, 1.3f, 0.75f};
        view.rotation = engine::Euler(4.0f, -90.0f, 0.0f);
    }
    return view;
}

bool WindowRunner::RenderFrame(engine::Scene& scene) {
    if (noContext_) return false;
    glm::ivec2 size = window_->DrawableSize();
    renderer_->BeginFrame(size.x, size.y);
    renderer_->DrawScene(scene, MainCameraView(), def_.lighting);
    engine::UiLayer& ui = renderer_->Ui();
    ui.Begin(size.x, size.y, engine::UiLayer::ScaleFor(glm::vec2(size)));
    if (def_.drawUi) def_.drawUi(ui);
    ui.End();
    renderer_->EndFrame(true);

    bool ok = true;
    // Saved before Present, because the contents of the back buffer are undefined after a swap. A
    // failed save is logged and the remaining ones still run.
    for (std::string& path : pendingShots_) {
        if (path.empty())
            path = engine::Device::DataFolder() + "/" + engine::ScreenshotFileName(engine::Time::GameTime());
        engine::Status saved = renderer_->SaveScreenshot(path);
        engine::Log(saved ? "screenshot: " + path : "screenshot failed: " + saved.Error());
        ok = ok && saved.Ok();
    }
    pendingShots_.clear();
    window_->Present();
    ++framesPresented_;
    return ok;
}

void WindowRunner::RecreateContext() {
    // Object names of the old context mean nothing in a new one, so they are dropped first.
    engine::ForgetGlObjects();
    engine::Status made = window_->RecreateContext();
    // Without a context there is nothing to draw with: the game goes on, the pictures stop.
    engine::Log(made ? "window: GL context lost and made anew at " + engine::SingleText(engine::Time::GameTime()) + " s"
                     : "window: " + made.Error());
    if (!made) {
        noContext_ = true;
        pendingShots_.clear();
    }
}

int WindowRunner::Run(engine::Scene& scene, const std::function<void(float dt)>& frame) {
    if (def_.windowPointer) {
        std::unique_ptr<engine::PointerSource> source = window_->MakePointerSource();
        if (def_.wrapPointer) source = def_.wrapPointer(std::move(source));
        engine::Pointer::SetSource(std::move(source));
    }
    quit_ = false;
    float endAt = def_.quitAfterSeconds;
    // With no quit time the run ends at its last shot; with neither, it goes on until the window
    // closes or `quit_` is set.
    if (endAt <= 0.0f && !def_.shots.empty()) endAt = def_.shots.back().seconds;
    nextShot_ = 0;
    bool allSaved = true;
    double last = Now();
    double holdUntil = 0.0;
    bool first = true;
    while (window_->PumpEvents()) {
        double now = Now();
        if (now < holdUntil) {
            // A hit-stop: the same picture again, the game untouched; the time held is not game time.
            allSaved = RenderFrame(scene) && allSaved;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            // Without this the first real-time step after the hold would include held time, up to
            // the 0.1 s cap.
            last = Now();
            continue;
        }
        // Real time, but never more than a tenth of a second at once (a stall must not fling the ragdolls).
        float dt = def_.fixedStep ? 1.0f / 60.0f : static_cast<float>(std::min(now - last, 0.1));
        last = now;
        // A pause stops real-time runs only; a fixed-step run keeps stepping.
        if (!(engine::Engine::Exists() && engine::Engine::Get().Paused()) || def_.fixedStep) {
            frame(dt);
            ++framesRun_;
        }
        float t = engine::Time::GameTime();
        // Happens once at most, and a negative time turns it off. The 1e-4 slack here and below
        // absorbs float rounding: sixty steps of 1/60 may sum to just under 1.
        if (!contextRecreated_ && def_.recreateContextAt >= 0.0f && t + 1e-4f >= def_.recreateContextAt) {
            contextRecreated_ = true;
            RecreateContext();
        }
        // Shots due in the same turn are saved from one picture.
        while (nextShot_ < def_.shots.size() && def_.shots[nextShot_].seconds <= t + 1e-4f)
            RequestShot(def_.shots[nextShot_++].file);
        // RenderFrame stands left of && so that an earlier failure does not stop the drawing.
        if (!def_.drawOnlyShots || !pendingShots_.empty()) allSaved = RenderFrame(scene) && allSaved;
        if (first) {
            startupSeconds_ = Now() - createdAt_;
            first = false;
        }
        // Shots beyond the quit time are still taken: quitting at 5 s with a shot at 8 s runs on
        // to 8 s.
        if (quit_ || (endAt > 0.0f && t + 1e-4f >= endAt && nextShot_ >= def_.shots.size())) break;
        if (def_.holdPicture && !def_.drawOnlyShots) {  // nobody watches a headless run
            const double hold = def_.holdPicture();
            // Infinite, NaN and non-positive holds are ignored, and a long one is cut to
            // kMaxHoldSeconds, so one answer cannot freeze the game for good.
            if (std::isfinite(hold) && hold > 0.0) holdUntil = Now() + std::min(hold, kMaxHoldSeconds);
        }
    }
    return allSaved ? 0 : 1;
}

// False with `error` untouched means the argument is some other option, false with `error` set
// means a bad value, so the caller needs to pass in an empty `error`. Only success moves `i`:
// starting at 0, "--screenshot-at 2.5 a.png" leaves it at 3.
bool ParseScreenshotAt(const std::vector<std::string>& args, size_t& i, std::vector<ScheduledShot>& shots,
                       std::string& error) {
    if (i >= args.size() || args[i] != "--screenshot-at") return false;
    if (i + 2 >= args.size()) {
        error = "--screenshot-at needs a time in seconds and a file";
        return false;
    }
    // The run waits for its last shot: a time past any run's end would never let it finish.
    double seconds = 0.0;
    if (!ParseDecimal(args[i + 1], 0.0, kMaxRunSeconds, seconds)) {
        error = "--screenshot-at needs a game time from 0 to 100000 seconds, not \"" + args[i + 1] + "\"";
        return false;
    }
    if (args[i + 2].empty()) {
        error = "--screenshot-at needs a file, not an empty text";
        return false;
    }
    shots.push_back({static_cast<float>(seconds), args[i + 2]});
    i += 3;
    return true;
}

}  // namespace app
