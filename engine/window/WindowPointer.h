#pragma once

#include <deque>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/ui/Pointer.h"

namespace engine {

/// Pointer edges the window saw since the last poll, in screen pixels from the bottom-left.
struct PointerEvent {
    enum class Kind { Press, Move, Release } kind;
    glm::vec2 position;
    bool finger = false;  ///< from a touch screen (also reported in the frame's touches)
};

/// The queue the window fills and its pointer source drains; shared so either may go first.
struct PointerQueue {
    std::deque<PointerEvent> events;
};

/// The window's pointer source: the primary mouse button or the first finger as press, drag and
/// release; other buttons and fingers never reach it. Every queued edge is reported, so a press and
/// a release within one frame both arrive.
class WindowPointer final : public PointerSource {
public:
    explicit WindowPointer(std::shared_ptr<PointerQueue> queue) : queue_(std::move(queue)) {}
    void Poll(const PointerFrame& previous, PointerFrame& next) override;

private:
    std::shared_ptr<PointerQueue> queue_;
};

}  // namespace engine
