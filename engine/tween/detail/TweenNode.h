#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/tween/Ease.h"

namespace engine::detail {

/// The running state of one tween or sequence: settings, loop bookkeeping and callbacks. Handles
/// (Tween, Sequence) share ownership of a node with the manager or the parent sequence that plays it.
/// Time only ever moves forward; a node plays passes of PassDuration() seconds, `loops` times.
class TweenNode {
public:
    TweenNode() = default;
    virtual ~TweenNode() = default;
    TweenNode(const TweenNode&) = delete;
    TweenNode& operator=(const TweenNode&) = delete;

    /// Length of one pass in seconds (>= 0).
    virtual double PassDuration() const = 0;
    /// Length of all passes; an endless node counts as one pass (only meaningful for finite loops).
    double TotalDuration() const;

    /// Moves forward by dt seconds (>= 0; infinity runs every remaining pass). Starts the node on its
    /// first call, fires the callbacks crossed. A dead link kills the node before anything is written.
    void Advance(double dt);
    /// Jumps to the end of the current pass, fires what that crosses, then OnComplete.
    void CompleteNow();
    /// Marks the node killed (after completing it when asked). Safe from inside its own callbacks.
    void Kill(bool complete);
    /// For a parent sequence starting a new pass: back to time 0, keeping captured start values.
    virtual void ResetForReplay();
    /// Drops the closures (getters, setters, callbacks) once the node is out of play, so whatever they
    /// captured is freed even while a handle still points here.
    virtual void ReleaseFunctions();

    /// True once the node completed or was killed; also kills it when its link has expired.
    bool Halted();
    bool Finished() const { return complete_ || killed_; }
    bool IsComplete() const { return complete_; }
    bool Started() const { return started_; }

    /// Binds the node's life to a token: once the token expires the node ends without another write.
    void SetLink(std::weak_ptr<const void> token) { link_ = std::move(token); }

    Ease ease = kDefaultEase;
    /// Number of passes; -1 loops without end, 0 counts as 1.
    int loops = 1;
    /// Playing inside a sequence: the manager does not advance it.
    bool nested = false;
    std::function<void()> onUpdate;
    std::function<void()> onStepComplete;
    std::function<void()> onComplete;

protected:
    /// First time the node plays: capture start values.
    virtual void Startup() {}
    /// Shows the state at passTime (0 to PassDuration()) of the current pass; forward only within a pass.
    virtual void Render(double passTime) = 0;
    /// A new pass begins after a finished one.
    virtual void BeginPass() {}
    /// Whether the link (if any) has expired.
    bool LinkDead() const { return link_.has_value() && link_->expired(); }
    /// Runs a callback unless the node has been halted meanwhile; returns Halted() afterwards.
    bool Fire(const std::function<void()>& callback);

private:
    std::optional<std::weak_ptr<const void>> link_;
    double passTime_ = 0.0;
    int completedPasses_ = 0;
    bool started_ = false;
    bool complete_ = false;
    bool killed_ = false;
};

}  // namespace engine::detail
