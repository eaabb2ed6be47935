#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class Engine;

/// The phase of one finger in the current frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen (position in pixels from the bottom-left).
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    TouchPhase phase = TouchPhase::Stationary;
};

/// What the pointer did during one frame: the primary mouse button and the fingers, as the platform
/// reports them. Positions are screen pixels from the bottom-left corner.
struct PointerFrame {
    bool buttonDown = false;     ///< the primary button went down this frame
    bool buttonUp = false;       ///< the primary button went up this frame
    bool buttonHeld = false;     ///< the primary button is down at the end of this frame
    glm::vec2 position{0.0f};    ///< the mouse position (or the first finger's)
    std::vector<Touch> touches;  ///< fingers in contact or lifted this frame, first finger first
};

/// Where pointer frames come from: the window's events, or a script in headless runs.
class PointerSource {
public:
    virtual ~PointerSource() = default;
    /// Fills the frame that starts now; `previous` is the last frame handed out.
    virtual void Poll(const PointerFrame& previous, PointerFrame& next) = 0;
};

/// The pointer state of the current frame, refreshed in the frame's input phase.
namespace Pointer {

/// This frame's pointer state (all false and empty before any source reported).
const PointerFrame& Current();
/// Installs the source (nullptr: none; the pointer then reads as idle). Owned by the pointer.
void SetSource(std::unique_ptr<PointerSource> source);
/// The installed source or nullptr.
PointerSource* Source();
/// Reads the next frame from the source (the input phase calls it).
void Poll();
/// Adds Poll to `engine`'s input phase; returns the hook id.
int Attach(Engine& engine);
/// Back to idle with no source (between tests and runs).
void Reset();

}  // namespace Pointer

/// A mouse-like pointer driven by calls (scripts, the autoplay bot, tests). Calls queue up and are
/// delivered at the next poll, all of them: a press and a release queued for the same frame report
/// both edges in that frame.
class ScriptPointer final : public PointerSource {
public:
    /// Presses the primary button at `position`.
    void Press(glm::vec2 position);
    /// Moves the pointer to `position` (held or not).
    void MoveTo(glm::vec2 position);
    /// Moves the pointer by `delta`.
    void MoveBy(glm::vec2 delta);
    /// Lifts the primary button where the pointer is.
    void Release();
    /// Where the pointer will be after the queued calls.
    glm::vec2 Position() const { return position_; }
    /// Whether the button will be down after the queued calls.
    bool Held() const { return held_; }

    void Poll(const PointerFrame& previous, PointerFrame& next) override;

private:
    enum class Kind { Press, Move, Release };
    struct Call {
        Kind kind;
        glm::vec2 position;
    };
    std::deque<Call> queued_;
    glm::vec2 position_{0.0f};
    bool held_ = false;
};

/// A source that calls a function each poll (tests that need fingers or exact frames).
class FunctionPointerSource final : public PointerSource {
public:
    explicit FunctionPointerSource(std::function<void(const PointerFrame&, PointerFrame&)> fn) : fn_(std::move(fn)) {}
    void Poll(const PointerFrame& previous, PointerFrame& next) override { fn_(previous, next); }

private:
    std::function<void(const PointerFrame&, PointerFrame&)> fn_;
};

}  // namespace engine
