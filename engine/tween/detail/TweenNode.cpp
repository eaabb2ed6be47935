/*
 * Carries a tween or sequence through its passes and fires its callbacks on the way. Advance and
 * CompleteNow both run Startup on first use and hand positions to the subclass through Render.
 * After each step that may run outside code they check Halted, since a callback can kill the node
 * or let its link expire.
 */
#include "engine/tween/detail/TweenNode.h"

#include <algorithm>
#include <cassert>

namespace engine::detail {

double TweenNode::TotalDuration() const { return PassDuration() * std::max(loops, 1); }

bool TweenNode::Halted() {
    if (complete_ || killed_) return true;
    if (LinkDead()) {
        killed_ = true;
        return true;
    }
    return false;
}

bool TweenNode::Fire(const std::function<void()>& callback) {
    if (Halted()) return true;
    if (callback) callback();
    return Halted();
}

void TweenNode::Advance(double dt) {
    assert(dt >= 0.0);
    if (Halted()) return;
    if (!started_) {
        started_ = true;
        Startup();
        if (Halted()) return;
    }
    // With a pass of 1 s and two loops, a step of 2.5 renders 1.0, carries 1.5 over, renders 1.0
    // again and completes; the last 0.5 is dropped.
    const double pass = PassDuration();
    double remaining = dt;
    for (;;) {
        const double t = passTime_ + remaining;
        if (t < pass) {
            passTime_ = t;
            Render(t);
            if (Halted()) return;
            Fire(onUpdate);
            return;
        }
        // This pass ends inside the step: finish it exactly, then carry the rest into the next pass.
        remaining = t - pass;
        passTime_ = pass;
        Render(pass);
        if (Halted() || Fire(onUpdate)) return;
        ++completedPasses_;
        if (Fire(onStepComplete)) return;
        if (loops >= 0 && completedPasses_ >= std::max(loops, 1)) {
            // Set before the callback, so onComplete sees a finished node and a nested Kill(true)
            // cannot complete it twice.
            complete_ = true;
            if (onComplete) onComplete();
            return;
        }
        passTime_ = 0.0;
        BeginPass();
        if (Halted()) return;
        // An empty endless pass runs once per step instead of spinning.
        if (pass <= 0.0 && loops < 0) return;
    }
}

void TweenNode::CompleteNow() {
    if (Halted()) return;
    if (!started_) {
        started_ = true;
        Startup();
        if (Halted()) return;
    }
    passTime_ = PassDuration();
    Render(passTime_);
    if (Halted() || Fire(onUpdate)) return;
    ++completedPasses_;
    if (Fire(onStepComplete)) return;
    complete_ = true;
    if (onComplete) onComplete();
}

void TweenNode::Kill(bool complete) {
    if (complete) CompleteNow();
    killed_ = true;
}

void TweenNode::ResetForReplay() {
    // started_ and killed_ keep their values: Startup does not run again, and a killed node stays
    // dead.
    passTime_ = 0.0;
    completedPasses_ = 0;
    complete_ = false;
}

void TweenNode::ReleaseFunctions() {
    onUpdate = nullptr;
    onStepComplete = nullptr;
    onComplete = nullptr;
}

}  // namespace engine::detail
