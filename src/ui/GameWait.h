#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class RectTransform;
}

/// The wait spinner (on a direct child of the canvas root tagged "LoadWait"): steps its picture 30
/// degrees clockwise ten times a second until the overlay is destroyed.
class GameWait : public engine::Component {
public:
    /// Seconds between two steps.
    static constexpr float kStepSeconds = 0.1f;

    /// The spinning picture.
    engine::Ref<engine::RectTransform> gameWaitTran;
    /// Degrees about the screen normal: 0, -30, ..., -330, 0, ...
    float angle = 0.0f;

    void Start() override;

private:
    /// Turns one step.
    void Step();
    /// Steps without end, one step every kStepSeconds.
    engine::Routine Spin();
};
