#pragma once

#include "engine/core/Component.h"

namespace engine {
class RectTransform;
}

/// What the play screen asks of the promotion: place the view on a panel, take it away again.
/// SelfADController, on the hub's "SelfAD" child, implements it; the hub and the screen, in a library
/// below the promotion's, see it only through this.
class PromoShowLayer : public engine::Component {
public:
    /// Places the promotion view on `adParent` with its anchor at (`xPos`, `yPos`) of the parent, when
    /// the ads flag allows it.
    virtual void RegADShowLayer(engine::RectTransform* adParent, float xPos, float yPos) = 0;
    /// Stops a pending placement and destroys the placed view.
    virtual void RemoveADLayer() = 0;
};
