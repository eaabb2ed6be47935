#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

/// The primitive solids a look is made of.
enum class ShapeKind { Box, Sphere, Capsule, Cylinder, Cone };

/// A solid the renderer draws at its object's transform: the look of figures, clothes, sceneries and
/// onlookers. Pure data here; a headless run draws nothing.
class ShapeRenderer : public Component {
public:
    ShapeKind kind = ShapeKind::Box;
    /// Box: full extents. Sphere: x is the diameter. Capsule and cylinder: x diameter, y full length
    /// along the local y axis. Cone: x base diameter, y height.
    glm::vec3 size{1.0f};
    /// Placement relative to the object (object space).
    glm::vec3 offset{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Linear RGB, and 1 - roughness as a simple shininess.
    glm::vec3 colour{0.8f};
    float shininess = 0.2f;
    /// Casts the soft ground shadow.
    bool castShadow = true;

    /// Set by a ragdoll whose target skeleton this solid dresses: the figure you see is the physical
    /// one, so the solid is drawn where the body carries its bone, not where the animation puts it.
    bool followsBody = false;
    glm::mat4 bodyWorld{1.0f};
    /// The object-to-world matrix the renderer draws with.
    glm::mat4 WorldMatrix() const { return followsBody ? bodyWorld : transform().LocalToWorldMatrix(); }
};

/// Puts a solid of `kind` and `size` on `object`, at `offset` and `rotation` in its space.
inline ShapeRenderer* AddShape(GameObject& object, ShapeKind kind, glm::vec3 size, glm::vec3 offset, glm::vec3 colour,
                               glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f), float shininess = 0.2f) {
    return object.AddComponent<ShapeRenderer>([&](ShapeRenderer& s) {
        s.kind = kind;
        s.size = size;
        s.offset = offset;
        s.rotation = rotation;
        s.colour = colour;
        s.shininess = shininess;
    });
}

}  // namespace engine
