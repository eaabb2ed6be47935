#pragma once

namespace engine {
class GameObject;
}

/// The sorting layer the overlays draw on, above every other interface layer.
inline constexpr const char* kOverlayLayer = "LayerTop";
/// The sorting order the overlays' canvases take too: the interface model ranks canvases by order
/// (presses and drawing), so the top layer also gets an order no play-scene canvas uses.
inline constexpr int kOverlaySortingOrder = 10000;

/// Puts the canvas on `root` above the rest of the interface: the main camera's canvas, on the layer
/// "LayerTop", at plane distance 1. Does nothing when `root` carries no canvas.
void PlaceOverlayCanvas(engine::GameObject& root);
