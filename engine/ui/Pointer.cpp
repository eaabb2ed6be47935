/*
 * Holds the pointer state of the current context and refreshes it once per poll. Pointer::Poll
 * asks the installed source for a new frame and then swaps it in, so readers of Current see one
 * steady frame until the next poll. ScriptPointer is such a source: its calls fill a queue that
 * its own Poll empties.
 */
#include "engine/ui/Pointer.h"

#include "engine/core/Context.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

// The pointer of a context: this frame's state and where frames come from.
struct PointerState {
    PointerFrame current;
    std::unique_ptr<PointerSource> source;
};

PointerState& State() { return Context::Current().Get<PointerState>(); }

}  // namespace

const PointerFrame& Pointer::Current() { return State().current; }

void Pointer::SetSource(std::unique_ptr<PointerSource> source) { State().source = std::move(source); }

PointerSource* Pointer::Source() { return State().source.get(); }

void Pointer::Poll() {
    PointerState& s = State();
    // A fresh frame has both edges false, so a press or release is reported for one frame only.
    PointerFrame next;
    if (s.source) {
        s.source->Poll(s.current, next);
    } else {
        // No source: the pointer rests where it was, released.
        next.position = s.current.position;
    }
    s.current = std::move(next);
}

int Pointer::Attach(Engine& engine) {
    return engine.AddHook(Phase::Input, [] { Pointer::Poll(); });
}

void Pointer::Reset() {
    PointerState& s = State();
    s.source.reset();
    s.current = PointerFrame{};
}

void ScriptPointer::Press(glm::vec2 position) {
    queued_.push_back({Kind::Press, position});
    // position_ and held_ run ahead of the delivered frames, so a MoveBy queued next starts from
    // here.
    position_ = position;
    held_ = true;
}

void ScriptPointer::MoveTo(glm::vec2 position) {
    queued_.push_back({Kind::Move, position});
    position_ = position;
}

void ScriptPointer::MoveBy(glm::vec2 delta) { MoveTo(position_ + delta); }

void ScriptPointer::Release() {
    queued_.push_back({Kind::Release, position_});
    held_ = false;
}

void ScriptPointer::Poll(const PointerFrame& previous, PointerFrame& next) {
    next.position = previous.position;
    bool held = previous.buttonHeld;
    while (!queued_.empty()) {
        Call call = queued_.front();
        queued_.pop_front();
        next.position = call.position;
        // Only a change of state makes an edge: a second press while held just moves the pointer.
        // Press, release, press in one poll reports both edges and ends held.
        if (call.kind == Kind::Press && !held) {
            next.buttonDown = true;
            held = true;
        } else if (call.kind == Kind::Release && held) {
            next.buttonUp = true;
            held = false;
        }
    }
    next.buttonHeld = held;
}

}  // namespace engine
