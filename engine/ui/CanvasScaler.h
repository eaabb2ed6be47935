#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace engine {

/// Scales a canvas with the screen: layouts are written for the reference resolution and keep their
/// proportions on other screens.
class CanvasScaler final : public Component {
public:
    /// The resolution the layout is written for (a portrait phone).
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    /// 0: follow the width, 1: follow the height; in between a logarithmic blend.
    float matchWidthOrHeight = 0.0f;

    /// Pixels per canvas unit on a screen of `screenSize` pixels.
    float ScaleFactorFor(glm::vec2 screenSize) const;
    /// Pixels per canvas unit on the current screen.
    float ScaleFactor() const;
};

}  // namespace engine
