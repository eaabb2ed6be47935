#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
}

/// Fits a panel that carries a canvas scaler to the screen: screens wider than the reference (in
/// proportion) scale by height, all others by width, so the reference layout always fits. Also fits the
/// panel's rectangle to the screen's safe area, once after creation (Refresh may be called again).
class MainPlanel_AutoFit : public engine::Component {
public:
    /// The panel's own rectangle, taken at creation.
    engine::Ref<engine::RectTransform> Panel;
    /// The safe area last applied: x, y, width, height in screen pixels; (0, 0, 0, 0) before any.
    glm::vec4 LastSafeArea{0.0f};

    /// Chooses the scaler's match and takes the panel's rectangle.
    void Awake() override;
    /// Applies the safe area once, after the layout exists.
    void Start() override;

    /// Applies the screen's safe area if it differs from the last one applied.
    void Refresh();
    /// Makes `r` the panel's anchor span, as fractions of the screen size.
    void ApplySafeArea(const glm::vec4& r);

    /// The match that suits a screen: 1 (height) when it is wider than the reference, else 0 (width).
    static float MatchFor(glm::vec2 screen, glm::vec2 reference);
};
