#pragma once

#include <cstdint>
#include <optional>

#include "engine/physics/ColliderDef.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

/// Everything needed to create a body. Position/rotation are the body's (transform's) pose; the centre
/// of mass sits at the collider's centre.
struct RigidbodyDef {
    float mass = 1.0f;          ///< kilograms, > 0 for dynamic bodies
    float drag = 0.0f;          ///< linear damping, 1/s (velocity falls by about e^-drag·t)
    float angularDrag = 0.05f;  ///< angular damping, 1/s
    bool useGravity = true;
    bool isKinematic = false;  ///< moved by code (MoveKinematic); pushes dynamic bodies
    bool isStatic = false;     ///< never moves (floors, walls); overrides isKinematic
    Interpolation interpolation = Interpolation::None;
    CollisionDetection collisionDetection = CollisionDetection::Discrete;
    uint32_t constraints = kFreezeNone;  ///< RigidbodyConstraints flags
    glm::vec3 velocity{0.0f};            ///< m/s
    glm::vec3 angularVelocity{0.0f};     ///< rad/s
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::optional<glm::vec3> inertiaTensor;  ///< principal inertia (kg·m²) in the body frame; default from the shape
    int layer = 0;                           ///< 0..31, filtered by the world's layer matrix
    uint32_t group = 0;                      ///< self-collision group (e.g. one fighter); 0 is no group
    uint64_t userData = 0;                   ///< caller's owner id (e.g. its game object), reported with contacts
    ColliderDef collider;
    friend bool operator==(const RigidbodyDef&, const RigidbodyDef&) = default;
};

}  // namespace engine
