#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {

/// A drawable element: colour with opacity (w). Needs a RectTransform on its object.
class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    /// Whether presses on it stop at it (buttons test their own rectangle).
    bool raycastTarget = true;

    glm::vec4 GetColor() const { return color; }
    void SetColor(const glm::vec4& c) { color = c; }
    float Alpha() const { return color.w; }
};

}  // namespace engine
