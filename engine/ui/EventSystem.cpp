/*
 * Turns pointer edges into button clicks. Update looks up the button under a press with ButtonAt,
 * holds it in pressed_ across frames, and looks again on release. The click goes through only when
 * both lookups give the same button, so sliding off before letting go cancels it.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Depth-first in hierarchy order: later siblings draw over earlier ones.
void CollectButtons(Transform& t, std::vector<Button*>& out) {
    // An inactive object hides its whole subtree, so the walk stops here.
    if (!t.gameObject().activeSelf()) return;
    if (Button* b = t.gameObject().GetComponent<Button>()) out.push_back(b);
    for (Transform* child : t.Children()) CollectButtons(*child, out);
}

}  // namespace

Button* EventSystem::ButtonAt(Scene& scene, glm::vec2 screenPoint) {
    Button* best = nullptr;
    int bestOrder = 0;
    for (GameObject* root : scene.RootObjects()) {
        for (Canvas* canvas : root->GetComponentsInChildren<Canvas>(false)) {
            if (!canvas->IsActiveAndEnabled()) continue;
            std::vector<Button*> buttons;
            CollectButtons(canvas->transform(), buttons);
            for (Button* b : buttons) {
                if (!b->Clickable()) continue;
                // No null check is needed: Clickable is false without a RectTransform.
                RectTransform* rect = b->gameObject().GetComponent<RectTransform>();
                if (!rect->ContainsScreenPoint(screenPoint)) continue;
                // Ties keep the later one: it is drawn on top.
                if (!best || canvas->sortingOrder >= bestOrder) {
                    best = b;
                    bestOrder = canvas->sortingOrder;
                }
            }
        }
    }
    return best;
}

void EventSystem::Update() {
    const PointerFrame& p = Pointer::Current();
    // Press comes before release, so a frame that reports both edges can still click.
    if (p.buttonDown) pressed_.Reset(ButtonAt(gameObject().scene(), p.position));
    if (p.buttonUp) {
        Button* pressed = pressed_.Get();
        // Cleared before the click, so no press is left over whatever the handler does.
        pressed_.Reset();
        if (pressed && ButtonAt(gameObject().scene(), p.position) == pressed) pressed->Click();
    }
}

}  // namespace engine
