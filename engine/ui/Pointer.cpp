#include "engine/ui/Pointer.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {
PointerFrame g_current;
std::unique_ptr<PointerSource> g_source;
}  // namespace

const PointerFrame& Pointer::Current() { return g_current; }

void Pointer::SetSource(std::unique_ptr<PointerSource> source) { g_source = std::move(source); }

PointerSource* Pointer::Source() { return g_source.get(); }

void Pointer::Poll() {
    PointerFrame next;
    if (g_source) {
        g_source->Poll(g_current, next);
    } else {
        // No source: the pointer rests where it was, released.
        next.position = g_current.position;
    }
    g_current = std::move(next);
}

int Pointer::Attach(Engine& engine) { return engine.AddHook(Phase::Input, [] { Pointer::Poll(); }); }

void Pointer::Reset() {
    g_source.reset();
    g_current = PointerFrame{};
}

void ScriptPointer::Press(glm::vec2 position) {
    queued_.push_back({Kind::Press, position});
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
