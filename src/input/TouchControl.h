#pragma once

#include <functional>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

/// Turns the primary pointer (first finger or primary mouse button) into three events: a press with its
/// screen position, a movement with the distance moved since the previous frame, and a release.
/// Positions are screen pixels from the bottom-left corner. Further fingers are ignored.
class TouchControl : public engine::Component {
public:
    /// Press: receives the pointer's screen position. May be empty.
    std::function<void(glm::vec2)> touchBeginCallFun;
    /// Movement: receives the movement since the previous frame. May be empty.
    std::function<void(glm::vec2)> touchCallFun;
    /// Release. May be empty.
    std::function<void()> touchEndFun;
    /// Pointer position at the press or at the last processed movement.
    glm::vec2 lastTouchPos{0.0f};

    /// Sets the press callback (replaces the previous one; empty silences the event).
    void RegTouchBeginCall(std::function<void(glm::vec2)> action) { touchBeginCallFun = std::move(action); }
    /// Sets the movement callback.
    void RegTouchCall(std::function<void(glm::vec2)> action) { touchCallFun = std::move(action); }
    /// Sets the release callback.
    void RegTouchEndCall(std::function<void()> action) { touchEndFun = std::move(action); }

    /// Classifies this frame's pointer into at most one event and calls its callback.
    void Update() override;
};
