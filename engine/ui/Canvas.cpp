/*
 * Keeps the canvas's root rectangle the size of the screen, at wake-up and again on each update,
 * so a resize or a new scale factor is picked up.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace engine {

float Canvas::ScaleFactor() const {
    const CanvasScaler* scaler = gameObject().GetComponent<CanvasScaler>();
    return scaler ? scaler->ScaleFactor() : 1.0f;
}

void Canvas::Awake() { FitToScreen(); }

void Canvas::Update() { FitToScreen(); }

void Canvas::FitToScreen() {
    RectTransform* rect = gameObject().GetComponent<RectTransform>();
    if (!rect) return;
    // The root covers the screen in canvas units, pivot at its bottom-left corner.
    rect->anchorMin = {0.0f, 0.0f};
    rect->anchorMax = {0.0f, 0.0f};
    rect->pivot = {0.0f, 0.0f};
    rect->anchoredPosition = {0.0f, 0.0f};
    // Layout multiplies by the same factor later: 2160 pixels at factor 2 become 1080 units here.
    rect->sizeDelta = Screen::Size() / ScaleFactor();
}

}  // namespace engine
