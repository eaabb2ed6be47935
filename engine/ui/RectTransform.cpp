/*
 * Turns anchored layouts into screen pixels by walking up the parent chain. RectSize recurses for
 * the parent's size and ScreenFrame for its pivot and scale; ScreenPointOf combines the two, and
 * ScreenRectangle spans two such points. Nothing is cached, so a changed field shows in the next
 * call.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::Set(glm::vec2 anchorLo, glm::vec2 anchorHi, glm::vec2 pivotPoint, glm::vec2 position,
                        glm::vec2 size) {
    anchorMin = anchorLo;
    anchorMax = anchorHi;
    pivot = pivotPoint;
    anchoredPosition = position;
    sizeDelta = size;
}

RectTransform* RectTransform::ParentRect() const {
    // A canvas ends the chain even when its object has a parent, so layout never reaches past it.
    if (gameObject().GetComponent<Canvas>()) return nullptr;
    Transform* parent = transform().Parent();
    return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::RootCanvas() const {
    for (const RectTransform* r = this; r; r = r->ParentRect()) {
        if (Canvas* c = r->gameObject().GetComponent<Canvas>()) return c;
    }
    return nullptr;
}

bool RectTransform::Visible() const { return gameObject().activeInHierarchy() && enabled; }

glm::vec2 RectTransform::RectSize() const {
    RectTransform* parent = ParentRect();
    glm::vec2 parentSize = parent ? parent->RectSize() : glm::vec2(0.0f);
    // Anchors 0 to 1 in a parent 1000 wide with a sizeDelta of -40 give 960; with equal anchors
    // the size is sizeDelta alone.
    return (anchorMax - anchorMin) * parentSize + sizeDelta;
}

RectTransform::Frame RectTransform::ScreenFrame() const {
    glm::vec3 s3 = transform().LocalScale();
    glm::vec2 ownScale{s3.x, s3.y};
    RectTransform* parent = ParentRect();
    if (!parent) {
        // The canvas (or a loose element): canvas units are scaled to pixels from the screen's corner.
        Canvas* canvas = gameObject().GetComponent<Canvas>();
        float factor = canvas ? canvas->ScaleFactor() : 1.0f;
        return {anchoredPosition * factor, ownScale * factor};
    }
    Frame p = parent->ScreenFrame();
    glm::vec2 parentSize = parent->RectSize();
    // The parent's rectangle in its own units, measured from its pivot.
    glm::vec2 parentMin = -parentSize * parent->pivot;
    glm::vec2 anchorLo = parentMin + anchorMin * parentSize;
    glm::vec2 anchorHi = parentMin + anchorMax * parentSize;
    // Parent 200 wide with pivot 0.5, both anchors at 1, offset -10: the anchor lies at 100 and
    // the pivot at 90, which is 180 pixels from the parent's pivot at scale 2.
    glm::vec2 pivotInParent = anchorLo + (anchorHi - anchorLo) * pivot + anchoredPosition;
    return {p.origin + pivotInParent * p.scale, p.scale * ownScale};
}

glm::vec2 RectTransform::ScreenPointOf(glm::vec2 fraction) const {
    Frame f = ScreenFrame();
    glm::vec2 size = RectSize();
    // Measured from the pivot, the one point that scaling leaves in place.
    return f.origin + (fraction - pivot) * size * f.scale;
}

ScreenRect RectTransform::ScreenRectangle() const {
    glm::vec2 a = ScreenPointOf({0.0f, 0.0f});
    glm::vec2 b = ScreenPointOf({1.0f, 1.0f});
    // A negative scale flips the corners.
    glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo, hi - lo};
}

}  // namespace engine
