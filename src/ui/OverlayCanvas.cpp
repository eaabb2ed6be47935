#include "ui/OverlayCanvas.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

void PlaceOverlayCanvas(engine::GameObject& root) {
    engine::Canvas* canvas = root.GetComponent<engine::Canvas>();
    if (!canvas) return;
    // Canvases are drawn by the one main camera, so "attaching to the main camera" is the plane distance.
    canvas->sortingLayerName = kOverlayLayer;
    canvas->sortingOrder = kOverlaySortingOrder;
    canvas->planeDistance = 1.0f;
}
