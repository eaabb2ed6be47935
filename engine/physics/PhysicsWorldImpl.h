#pragma once

// The world's private state, shared by the PhysicsWorld*.cpp files.
#include <memory>
#include <vector>

#include "engine/physics/BulletMath.h"
#include "engine/physics/CollisionFilter.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SlotPool.h"

namespace engine {

namespace detail {

/// One body (its slot, index and generation are the SlotPool's).
struct BodySlot {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;
    RigidbodyDef def;       // the settings as last set (pose and velocity fields unused)
    Pose pose;              // transform pose at the end of the last step
    Pose previousPose;      // ... and of the step before
    glm::vec3 force{0.0f};  // continuous over the next step
    glm::vec3 torque{0.0f};
    glm::vec3 impulse{0.0f};  // once at the start of the next step
    glm::vec3 angularImpulse{0.0f};
    bool hasKinematicTarget = false;
    Pose kinematicStart;
    Pose kinematicTarget;
    std::vector<uint32_t> joints;  // joint slots touching this body
};

/// One joint.
struct JointSlot {
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    uint32_t body = 0;
    uint32_t connected = UINT32_MAX;  // UINT32_MAX: the world
    bool motors = false;
    btVector3 angularLow{0, 0, 0};  // the angular limits in Bullet's convention (radians)
    btVector3 angularHigh{0, 0, 0};
    uint8_t releasedLimits = 0;  // axis bits whose limit rows sit out this step (see SetAngularMotor)
};

/// Filter facts of a slot.
FilterInfo FilterOf(const BodySlot& slot);
/// True when two world objects (bodies of these slots) may touch.
bool ShouldCollide(const SlotPool<BodySlot>& slots, const CollisionFilter& filter, const btCollisionObject* a,
                   const btCollisionObject* b);

/// Skips narrow-phase work for pairs the layer matrix or the groups rule out.
class FilteringDispatcher : public btCollisionDispatcher {
public:
    FilteringDispatcher(btCollisionConfiguration* config, const SlotPool<BodySlot>* slots,
                        const CollisionFilter* filter)
        : btCollisionDispatcher(config), slots_(slots), filter_(filter) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

private:
    const SlotPool<BodySlot>* slots_;
    const CollisionFilter* filter_;
};

}  // namespace detail

struct PhysicsWorld::Impl {
    explicit Impl(const PhysicsWorldDef& def);
    ~Impl();

    detail::BodySlot* Get(BodyId id);
    const detail::BodySlot* Get(BodyId id) const;
    detail::JointSlot* Get(JointId id);
    const detail::JointSlot* Get(JointId id) const;
    BodyId IdOf(uint32_t index) const { return {index, bodies.Generation(index)}; }

    // Applies def's flags to a slot's body (mass, damping, factors, CCD, material, collision flags).
    void ApplySettings(detail::BodySlot& slot);
    // Builds the shape from the collider definition.
    static std::unique_ptr<btCollisionShape> MakeShape(const ColliderDef& collider);
    // Centre-of-mass transform of a body whose transform pose is pose.
    static btTransform ComTransform(const detail::BodySlot& slot, const Pose& pose);
    // Transform pose of a body from its centre-of-mass transform.
    static Pose TransformPose(const detail::BodySlot& slot);
    // Re-inserts a body so new settings reach the broadphase and the island manager.
    void Reinsert(detail::BodySlot& slot);
    // Moves the body's joint frames after its collider centre moved by -shift (they live in the
    // centre-of-mass frame).
    void ShiftJointFrames(detail::BodySlot& slot, glm::vec3 shift);
    void DestroyJointSlot(uint32_t index);
    // Puts back the limits SetAngularMotor released for one step.
    void RestoreReleasedLimits();
    void CollectContacts();

    PhysicsWorldDef def;
    uint64_t stepCount = 0;
    detail::CollisionFilter filter;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<detail::FilteringDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    detail::SlotPool<detail::BodySlot> bodies;
    detail::SlotPool<detail::JointSlot> joints;
    std::vector<uint32_t> releasedJoints;  // joints with limits released for the coming step
    std::vector<ContactPair> contacts;
};

}  // namespace engine
