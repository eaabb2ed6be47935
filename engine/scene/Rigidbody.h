#pragma once

#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class PhysicsScene;

/// The collider of a rigid body on the same object. Add it before the Rigidbody, which reads it.
class CapsuleCollider : public Component {
public:
    /// Shape, centre (object space), radius, height, direction, trigger flag and material.
    ColliderDef def;

    /// Replaces the whole definition; a body already made from this collider (the object's Rigidbody)
    /// takes the new shape when it differs from the one it has.
    void ApplyDef(const ColliderDef& collider);
};

/// A rigid body for its object: created from `def` at Awake at the object's pose (with the object's
/// CapsuleCollider, if any), destroyed with it. Dynamic bodies move their object after each step;
/// kinematic ones follow their object's transform.
class Rigidbody : public Component {
public:
    /// Mass, drag, gravity, kinematic, interpolation, collision mode, constraints, velocities, layer.
    RigidbodyDef def;

    void Awake() override;
    void OnDestroy() override;

    /// Replaces the whole definition; a body already created takes all of it at once (its pose stays the
    /// object's, its collider the object's CapsuleCollider, as at Awake). Before Awake it only sets def.
    void ApplyDef(const RigidbodyDef& body);

    BodyId Body() const { return body_; }
    PhysicsWorld* World() const;

    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& v);
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode = ForceMode::Force);
    bool IsKinematic() const;
    void SetKinematic(bool kinematic);

    /// Before a step: kinematic bodies take their transform's pose.
    void BeforeStep();
    /// After a step: dynamic bodies write their pose to the transform.
    void AfterStep();

private:
    /// def as the world gets it: the object's pose, its capsule and the id contacts find it by.
    RigidbodyDef WorldDef(PhysicsScene& scene);

    BodyId body_;
};

}  // namespace engine
