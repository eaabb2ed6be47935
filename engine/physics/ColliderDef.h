#pragma once

#include <glm/vec3.hpp>

namespace engine {

/// Surface properties of a collider.
struct PhysicsMaterial {
    float friction = 0.6f;    ///< Coulomb friction coefficient, 0..1+
    float bounciness = 0.0f;  ///< restitution, 0 (no bounce) .. 1
    friend bool operator==(const PhysicsMaterial&, const PhysicsMaterial&) = default;
};

/// The collider shapes the world supports.
enum class ColliderShape { None, Capsule, Box };

/// One collider on a body, in the body's local frame.
struct ColliderDef {
    ColliderShape shape = ColliderShape::Capsule;
    glm::vec3 centre{0.0f};       ///< local centre; also the body's centre of mass
    float radius = 0.5f;          ///< capsule radius, metres
    float height = 2.0f;          ///< capsule height end to end (caps included), metres; never below 2·radius
    int direction = 1;            ///< capsule axis in local space: 0 x, 1 y, 2 z
    glm::vec3 halfExtents{0.5f};  ///< box half sizes, metres
    bool isTrigger = false;       ///< overlaps only: no response, reported with isTrigger set
    bool enabled = true;          ///< a disabled collider touches nothing (the body still moves)
    PhysicsMaterial material;
    friend bool operator==(const ColliderDef&, const ColliderDef&) = default;
};

}  // namespace engine
