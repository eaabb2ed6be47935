/*
 * Reads the pointer once per update and reports at most one event, with press ahead of release and
 * release ahead of movement. lastTouchPos links the frames, so each delta starts at the press or
 * the last movement.
 */
#include "input/TouchControl.h"

#include "engine/ui/Pointer.h"

namespace {

// The first finger's entry this frame, or nullptr when no finger reports.
const engine::Touch* FirstFinger(const engine::PointerFrame& p) {
    return p.touches.empty() ? nullptr : &p.touches.front();
}

}  // namespace

void TouchControl::Update() {
    const engine::PointerFrame& p = engine::Pointer::Current();
    const engine::Touch* finger = FirstFinger(p);
    glm::vec2 position = finger ? finger->position : p.position;

    bool press = p.buttonDown || (finger && finger->phase == engine::TouchPhase::Began);
    bool release = p.buttonUp || (finger && finger->phase == engine::TouchPhase::Ended);
    bool move = p.buttonHeld || (finger && finger->phase == engine::TouchPhase::Moved);

    if (press) {
        lastTouchPos = position;
        if (auto call = touchBeginCallFun) call(position);
    } else if (release) {
        if (auto call = touchEndFun) call();
    } else if (move) {
        glm::vec2 delta = position - lastTouchPos;
        // Copy first: the callback may replace itself.
        if (auto call = touchCallFun) call(delta);
        // Stored even without a callback: moving from 100 to 130 unheard, then to 135, reports 5
        // and not 35.
        lastTouchPos = position;
    }
}
