#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class Canvas;

/// An axis-aligned rectangle in screen pixels: min corner (bottom-left) and size.
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 Center() const { return min + size * 0.5f; }
    glm::vec2 Max() const { return min + size; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

/// The layout of a user-interface element inside its parent's rectangle, in canvas units.
/// Anchors are fractions of the parent's size (0,0 bottom-left, 1,1 top-right); the pivot is a fraction
/// of the element's own size; anchoredPosition moves the pivot from the anchor point; sizeDelta is the
/// size beyond the anchors' span. The object's Transform local scale (x, y) scales the element about its
/// pivot. The hierarchy is the objects' Transform hierarchy; the topmost RectTransform is the Canvas.
class RectTransform final : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    /// The depth part of the three-component anchored position (kept for layouts that set it).
    float anchoredPositionZ = 0.0f;
    glm::vec2 sizeDelta{100.0f};

    /// Anchored position with depth.
    glm::vec3 AnchoredPosition3D() const { return {anchoredPosition, anchoredPositionZ}; }
    void SetAnchoredPosition3D(const glm::vec3& p) {
        anchoredPosition = {p.x, p.y};
        anchoredPositionZ = p.z;
    }
    /// Both anchor corners at one point.
    void SetAnchors(glm::vec2 point) { anchorMin = anchorMax = point; }
    /// Anchors, pivot, position and size in one call.
    void Set(glm::vec2 anchorLo, glm::vec2 anchorHi, glm::vec2 pivotPoint, glm::vec2 position, glm::vec2 size);

    /// The size in canvas units (anchor span of the parent plus sizeDelta), before scale.
    glm::vec2 RectSize() const;
    /// This element's rectangle on screen, in pixels (scales of this element and its parents applied).
    ScreenRect ScreenRectangle() const;
    /// The screen pixel of a point given as a fraction of this rectangle (0.5, 0.5: the centre).
    glm::vec2 ScreenPointOf(glm::vec2 fraction) const;
    /// Centre of the rectangle on screen, in pixels.
    glm::vec2 ScreenCenter() const { return ScreenPointOf({0.5f, 0.5f}); }
    /// Whether a screen pixel lies inside the rectangle.
    bool ContainsScreenPoint(glm::vec2 screenPoint) const { return ScreenRectangle().Contains(screenPoint); }
    /// The parent element, or nullptr at the top (the canvas) or outside any canvas.
    RectTransform* ParentRect() const;
    /// The canvas above this element (itself if it is one), or nullptr.
    Canvas* RootCanvas() const;
    /// Active in the hierarchy and every element up to the canvas is active.
    bool Visible() const;

private:
    struct Frame {
        glm::vec2 origin;  ///< screen pixel of this element's pivot
        glm::vec2 scale;   ///< pixels per local unit
    };
    /// Where this element's pivot lies on screen and how its local units scale.
    Frame ScreenFrame() const;
};

}  // namespace engine
