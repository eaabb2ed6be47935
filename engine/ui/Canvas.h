#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {

/// The root of a user-interface tree: its RectTransform covers the screen (in canvas units, which the
/// CanvasScaler on the same object maps to pixels). Needs a RectTransform on its object.
class Canvas final : public Component {
public:
    /// Higher draws on top (and is tested first for presses).
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    /// Distance of the canvas plane from the camera, for a camera-space canvas (world units).
    float planeDistance = 100.0f;

    /// Pixels per canvas unit (the scaler's factor, 1 without a scaler).
    float ScaleFactor() const;
    void Awake() override;
    /// Keeps the root rectangle matched to the screen.
    void Update() override;
    /// Fits the root rectangle to the current screen size.
    void FitToScreen();
};

}  // namespace engine
