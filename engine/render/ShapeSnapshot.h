#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/ShapeRenderer.h"

namespace engine {

/// A solid as plain data, away from any scene object: what a recorded figure is drawn from.
struct ShapeSnapshot {
    ShapeKind kind = ShapeKind::Box;
    glm::mat4 world{1.0f};  ///< the object-to-world matrix (ShapeRenderer::WorldMatrix)
    glm::vec3 size{1.0f};
    glm::vec3 offset{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 colour{0.8f};
    float shininess = 0.2f;
    bool castShadow = true;

    /// The solid as `shape` draws it now.
    static ShapeSnapshot Of(const ShapeRenderer& shape) {
        return {shape.kind,     shape.WorldMatrix(), shape.size,      shape.offset,
                shape.rotation, shape.colour,        shape.shininess, shape.castShadow};
    }
};

}  // namespace engine
