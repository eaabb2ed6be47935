#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/counterpose/ReplayScreen.h"
#include "apps/counterpose/ScreenView.h"
#include "apps/counterpose/WindowRunner.h"
#include "engine/render/UiCanvasDrawer.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Pointer.h"

namespace wintest {

/// The play scene in a hidden window (540 x 960 unless told) with the canvas drawer and the counter replay's
/// picture and clips, as the app runs it. The pointer is scripted unless `windowPointer` (then the
/// window's own SDL events feed it).
/// One per process: a window and a GL context each.
class GameWindow {
public:
    /// Fails (with the reason in Error()) when no window can be opened. `size` is the window's (and the
    /// game's screen) in pixels; `safeArea` (x, y from the bottom-left, width, height) the screen's safe
    /// area, as a phone with a notch has one.
    explicit GameWindow(bool windowPointer = false, const std::string& language = {}, glm::ivec2 size = {540, 960},
                        std::optional<glm::vec4> safeArea = {});
    ~GameWindow();

    bool Ok() const { return runner_ != nullptr; }
    const std::string& Error() const { return error_; }

    /// Runs `frames` frames; `rendered` false steps the game alone (fast: no GL).
    void Frames(int frames, bool rendered = true, const std::function<void()>& beforeEach = {});
    /// Steps until an event named `name` was seen (rendering off), at most `seconds`; true when seen.
    bool StepUntilEvent(const std::string& name, float seconds);
    /// The last rendered frame.
    engine::CapturedImage Frame() { return runner_->GetRenderer().ReadFrame(); }
    /// Saves the last rendered frame under CP_WINDOW_OUT (or the working folder).
    void Save(const std::string& name);

    engine::Scene& Scene() { return engine_->GetScene(); }
    engine::ScriptPointer& Pointer() { return *pointer_; }
    app::ScreenView View() { return app::ScreenView(Scene()); }
    engine::UiCanvasDrawer& Drawer() { return drawer_; }
    app::ReplayScreen& Replay() { return *replay_; }
    /// Pictures the window presented so far.
    long FramesPresented() const { return runner_->FramesPresented(); }
    /// Every event so far.
    const std::vector<nlohmann::json>& Events() const { return events_; }
    bool Seen(const std::string& name) const;

private:
    std::unique_ptr<app::WindowRunner> runner_;
    std::unique_ptr<engine::Runtime> engine_;
    engine::ScriptPointer* pointer_ = nullptr;
    engine::UiCanvasDrawer drawer_{{.painters = engine::GameSpritePainters()}};
    std::unique_ptr<app::ReplayScreen> replay_;
    std::vector<nlohmann::json> events_;
    std::string error_;
    std::string scratchData_;  // a data folder of our own making, removed at the end
};

// run_gl_test.sh skips when the machine has no X server; with one, a window that does not open is a fault.
#define REQUIRE_OPEN(w) ASSERT_TRUE((w).Ok()) << "no window: " << (w).Error()

/// The text drawn in the last rendered frame that reads `text`, or nullptr.
const engine::UiDrawnText* Drawn(GameWindow& w, const std::string& text);
/// A press and release at `p` (screen pixels), a frame each.
void TapAt(GameWindow& w, glm::vec2 p);
/// Plays the first level with the autoplay bot (no rendering: fast) until it is won; false when no win
/// came within 90 s of game time.
bool WinFirstLevel(GameWindow& w);

/// A pixel's colour channels.
struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const engine::CapturedImage& image, int x, int y);
/// Whether some pixel within `radius` of (x, y) is within `tolerance` of `colour` on every channel.
bool ColourNear(const engine::CapturedImage& image, glm::vec2 at, float radius, Rgb colour, int tolerance);
/// Pixels in the box whose channels are all at least `level` (white letters).
int BrightPixels(const engine::CapturedImage& image, glm::vec2 min, glm::vec2 size, int level);
/// Number of distinct colours (a blank frame has one or two).
size_t DistinctColours(const engine::CapturedImage& image);

}  // namespace wintest
