#pragma once

#include <functional>

#include "engine/core/Component.h"

/// A ramp: counts a number from a start to an end value over a duration, reporting every change of
/// its rounded value, then reports the end and removes itself. The sound player fades with it.
class ActionNumChange : public engine::Component {
public:
    /// Receives the rounded value, and true with the end value when the ramp is over.
    std::function<void(int, bool)> changeCall;
    /// The current value.
    float beginText = 0.0f;
    /// The target value.
    float changeText = 0.0f;
    /// Units per second toward the target.
    float Speed = 0.0f;
    /// The last rounded value reported (0 before the first report).
    int lastUpdate = 0;

    /// Starts the ramp from `begin` to `end` over `duration` seconds; RemoveChange follows after it.
    void RegChangeNum(std::function<void(int, bool)> call, float begin, float end, float duration);
    /// Reports the end value with true, then destroys this component.
    void RemoveChange();

    void Update() override;

private:
    bool removed_ = false;
};
