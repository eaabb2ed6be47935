/*
 * Chooses the canvas scaler's match from the screen's shape in Awake, then anchors the panel to
 * the safe area in Start, using the rectangle Awake stored.
 */
#include "ui/MainPlanel_AutoFit.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

float MainPlanel_AutoFit::MatchFor(glm::vec2 screen, glm::vec2 reference) {
    // Compared as cross products: no division by a zero reference side, and an exact tie gives 0.
    return screen.x * reference.y > screen.y * reference.x ? 1.0f : 0.0f;
}

void MainPlanel_AutoFit::Awake() {
    if (auto* scaler = gameObject().GetComponent<engine::CanvasScaler>()) {
        scaler->matchWidthOrHeight = MatchFor(engine::Screen::Size(), scaler->referenceResolution);
    }
    Panel = gameObject().GetComponent<engine::RectTransform>();
}

void MainPlanel_AutoFit::Start() { Refresh(); }

void MainPlanel_AutoFit::Refresh() {
    glm::vec4 safe = engine::Screen::SafeArea();
    if (safe != LastSafeArea) ApplySafeArea(safe);
}

void MainPlanel_AutoFit::ApplySafeArea(const glm::vec4& r) {
    LastSafeArea = r;
    engine::RectTransform* panel = Panel.Get();
    if (!panel) return;
    const glm::vec2 screen = engine::Screen::Size();
    // The far corner is origin plus size: on a 1000 x 2000 screen the area (0, 100, 1000, 1800)
    // gives anchors (0, 0.05) and (1, 0.95).
    panel->anchorMin = {r.x / screen.x, r.y / screen.y};
    panel->anchorMax = {(r.x + r.z) / screen.x, (r.y + r.w) / screen.y};
}
