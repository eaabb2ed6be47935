#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Button;
class Scene;

/// Delivers the pointer to the buttons of every canvas: a press picks the topmost clickable button under
/// it, and a release over the same button clicks it. One per scene.
class EventSystem final : public Component {
public:
    /// Runs before the game's updates, so a click is handled in the frame of its release.
    int ExecutionOrder() const override { return -100; }
    void Update() override;

    /// The topmost clickable button under a screen pixel (highest canvas sorting order, then the last
    /// drawn in hierarchy order), or nullptr.
    static Button* ButtonAt(Scene& scene, glm::vec2 screenPoint);

private:
    Ref<Button> pressed_;
};

}  // namespace engine
