/*
 * Folds the queued pointer events into one frame, starting from the previous frame's position,
 * button and touch. Edges are set and the touch appended, never cleared, so `next` has to arrive
 * blank.
 */
#include "engine/window/WindowPointer.h"

namespace engine {

void WindowPointer::Poll(const PointerFrame& previous, PointerFrame& next) {
    next.position = previous.position;
    bool held = previous.buttonHeld;
    bool finger = !previous.touches.empty() && previous.touches.front().phase != TouchPhase::Ended &&
                  previous.touches.front().phase != TouchPhase::Canceled;
    TouchPhase phase = finger ? TouchPhase::Stationary : TouchPhase::Ended;
    bool fingerSeen = finger;
    while (!queue_->events.empty()) {
        PointerEvent e = queue_->events.front();
        queue_->events.pop_front();
        next.position = e.position;
        // Tracking `held` drops a second press or a release without a press; a quick tap sets both
        // buttonDown and buttonUp.
        if (e.kind == PointerEvent::Kind::Press && !held) {
            next.buttonDown = true;
            held = true;
        } else if (e.kind == PointerEvent::Kind::Release && held) {
            next.buttonUp = true;
            held = false;
        }
        if (e.finger) {
            fingerSeen = true;
            // The first edge of the frame wins, except that an end always shows.
            if (e.kind == PointerEvent::Kind::Press)
                phase = TouchPhase::Began;
            else if (e.kind == PointerEvent::Kind::Release)
                phase = TouchPhase::Ended;
            else if (phase == TouchPhase::Stationary)
                phase = TouchPhase::Moved;
        }
    }
    next.buttonHeld = held;
    // A tap within one frame is reported as Ended thanks to buttonUp. A stray finger move or
    // release, with no touch before it, adds nothing.
    if (fingerSeen && (finger || phase != TouchPhase::Ended || next.buttonUp))
        next.touches.push_back(Touch{.fingerId = 0, .position = next.position, .phase = phase});
}

}  // namespace engine
