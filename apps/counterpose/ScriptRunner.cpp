/*
 * Plays a parsed script frame by frame through the scripted pointer. Each Step first continues
 * what an earlier command left open, a tap's release or the rest of a move, and otherwise walks
 * the commands until one acts on the pointer or has to wait. Events arrive through OnEvent and are
 * kept in a growing list that wait-for commands search from a cursor. A failure is final: later
 * Steps return it without touching the pointer.
 */
#include "apps/counterpose/ScriptRunner.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Pointer.h"

namespace app {

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, engine::ScriptPointer& pointer, ScreenView view)
    : commands_(std::move(commands)), pointer_(&pointer), view_(view) {}

void ScriptRunner::OnEvent(const nlohmann::json& event) {
    if (event.contains("event") && event["event"].is_string()) events_.push_back(event["event"].get<std::string>());
}

bool ScriptRunner::Finished() const {
    return status_ == Status::Done || (next_ >= commands_.size() && moveFramesLeft_ == 0 && !tapReleasePending_);
}

int ScriptRunner::PendingLine() const {
    if (Finished()) return 0;
    // A running move or a tap's release belongs to the command before `next_`.
    const size_t at = moveFramesLeft_ > 0 || tapReleasePending_ ? next_ - 1 : next_;
    return at < commands_.size() ? commands_[at].line : 0;
}

// A name is looked up at the moment of the press, because the screen is rebuilt during the run.
bool ScriptRunner::ResolvePoint(const ScriptCommand& c, glm::vec2& out) {
    if (c.target.empty()) {
        out = c.point;
        return true;
    }
    auto p = view_.CenterOf(c.target);
    if (!p) {
        error_ = "line " + std::to_string(c.line) + ": @" + c.target + " is not on the screen";
        return false;
    }
    out = *p;
    return true;
}

ScriptRunner::Status ScriptRunner::Step(double now) {
    if (status_ != Status::Running) return status_;
    // Pointer actions take one frame each, so presses and releases reach the game in separate frames.
    if (tapReleasePending_) {
        tapReleasePending_ = false;
        pointer_->Release();
        return status_;
    }
    if (moveFramesLeft_ > 0) {
        pointer_->MoveBy(moveStep_);
        --moveFramesLeft_;
        return status_;
    }
    while (next_ < commands_.size()) {
        const ScriptCommand& c = commands_[next_];
        switch (c.kind) {
            case ScriptCommand::Kind::Wait:
                // A negative value means no wait is running, so the end is fixed once, on the
                // first Step that reaches the command.
                if (waitUntil_ < 0) waitUntil_ = now + c.seconds;
                // The small slack keeps rounding in `now` from costing an extra frame.
                if (now + 1e-6 < waitUntil_) return status_;
                waitUntil_ = -1;
                ++next_;
                continue;
            case ScriptCommand::Kind::WaitFor: {
                if (waitStart_ < 0) waitStart_ = now;
                auto found = std::find(events_.begin() + static_cast<long>(eventCursor_), events_.end(), c.event);
                if (found != events_.end()) {
                    // Events up to the match are used up. With a, b, a seen, wait-for b moves the
                    // cursor to 2, and a following wait-for a matches the last one.
                    eventCursor_ = static_cast<size_t>(found - events_.begin()) + 1;
                    waitStart_ = -1;
                    ++next_;
                    continue;
                }
                if (now - waitStart_ > kWaitForLimit) {
                    error_ = "line " + std::to_string(c.line) + ": no \"" + c.event + "\" within 60 s";
                    return status_ = Status::Failed;
                }
                return status_;
            }
            case ScriptCommand::Kind::Press:
            case ScriptCommand::Kind::Tap: {
                glm::vec2 p;
                if (!ResolvePoint(c, p)) return status_ = Status::Failed;
                pointer_->Press(p);
                // A tap's release goes out on the next Step, and the following command no earlier
                // than the one after.
                tapReleasePending_ = c.kind == ScriptCommand::Kind::Tap;
                ++next_;
                return status_;
            }
            case ScriptCommand::Kind::Move:
            case ScriptCommand::Kind::MoveTo: {
                // 0.5 s gives 30 frames, one step now and 29 on later calls; 0 s still gives one.
                int frames = std::max(1, static_cast<int>(std::lround(c.seconds * 60.0f)));
                // move-to: the way from wherever the finger is now, in equal steps like move.
                const glm::vec2 way = c.kind == ScriptCommand::Kind::Move ? c.point : c.point - pointer_->Position();
                // From (100, 100), "move-to 400 100 0.1" takes 6 steps of (50, 0).
                moveStep_ = way / static_cast<float>(frames);
                pointer_->MoveBy(moveStep_);
                moveFramesLeft_ = frames - 1;
                ++next_;
                return status_;
            }
            case ScriptCommand::Kind::Release:
                pointer_->Release();
                ++next_;
                return status_;
        }
    }
    return status_ = Status::Done;
}

}  // namespace app
