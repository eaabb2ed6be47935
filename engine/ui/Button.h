#pragma once

#include <functional>

#include "engine/core/Component.h"

namespace engine {

/// A pressable element: a press and a release both inside its rectangle click it (the EventSystem
/// delivers them). Needs a RectTransform on its object.
class Button final : public Component {
public:
    /// Runs on a click.
    std::function<void()> onClick;
    /// A button that is not interactable ignores presses.
    bool interactable = true;

    /// Clicks the button now (as a finished press would), if it is active and interactable.
    void Click();
    /// Active in the hierarchy, enabled, interactable and visible up to its canvas.
    bool Clickable() const;
};

}  // namespace engine
