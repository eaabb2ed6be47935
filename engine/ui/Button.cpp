#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool Button::Clickable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    RectTransform* rect = gameObject().GetComponent<RectTransform>();
    return rect && rect->RootCanvas() != nullptr;
}

void Button::Click() {
    if (!Clickable() || !onClick) return;
    // Copy first: the handler may replace onClick or destroy this button.
    auto handler = onClick;
    handler();
}

}  // namespace engine
