#pragma once

#include <memory>
#include <optional>
#include <span>

#include "engine/physics/ContactReport.h"
#include "engine/physics/JointDef.h"
#include "engine/physics/RigidbodyDef.h"

namespace engine {

/// World settings.
struct PhysicsWorldDef {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};  ///< m/s²
    float fixedStep = 0.02f;                ///< seconds per Step(); gameplay counts contacts per step
    int substeps = 1;                       ///< internal solver steps per Step(), 1..8
    /// Constraint solver iterations per substep. 8 keeps two pressed fighters and a fallen one on the floor
    /// as steady as 10 did (the solver warm-starts from the last step) at 15% less cost.
    int solverIterations = 8;
};

/// The closest hit of a raycast.
struct RaycastHit {
    BodyId body;
    uint64_t userData = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;  ///< metres from the ray origin
};

/// A Bullet world stepped at a fixed rate. Owns its bodies and joints; everything is addressed through
/// handles that read as invalid once destroyed (calls with such a handle are ignored or return defaults).
/// Not copyable; single-threaded.
class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsWorldDef& def = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Advances one fixed step (def.fixedStep) and rebuilds the contact report.
    void Step();
    /// Seconds per Step().
    [[nodiscard]] float FixedStep() const;
    /// Number of Step() calls so far.
    [[nodiscard]] uint64_t StepCount() const;
    void SetGravity(glm::vec3 gravity);
    [[nodiscard]] glm::vec3 Gravity() const;

    // --- bodies ---
    /// Creates a body; never fails for a valid definition (asserts on mass <= 0 for dynamic bodies).
    BodyId CreateBody(const RigidbodyDef& def);
    /// Destroys a body, its joints and its entries in the current contact report. Ignores stale handles.
    void DestroyBody(BodyId id);
    [[nodiscard]] bool IsValid(BodyId id) const;
    [[nodiscard]] size_t BodyCount() const;
    /// Gives a live body every setting of def at once, as CreateBody would: mass, damping, gravity, static,
    /// kinematic, interpolation, collision mode, constraints, inertia, layer, group, user data and collider;
    /// it is teleported to def's pose and takes def's velocities (a static body stops). Joints stay attached.
    /// One re-insertion into the world, however many fields change. Ignores stale handles.
    void ApplyDef(BodyId id, const RigidbodyDef& def);
    /// The body's settings as the world holds them, with its current pose and velocities (a default
    /// definition for a stale handle).
    [[nodiscard]] RigidbodyDef GetDef(BodyId id) const;

    /// The body's transform pose at the end of the last step.
    [[nodiscard]] Pose GetPose(BodyId id) const;
    /// Pose between the last two steps (alpha 0 = previous, 1 = last) for bodies with interpolation on;
    /// other bodies return GetPose.
    [[nodiscard]] Pose GetInterpolatedPose(BodyId id, float alpha) const;
    /// World centre of mass.
    [[nodiscard]] glm::vec3 GetCentreOfMass(BodyId id) const;
    /// Teleports a body (no velocity is derived).
    void SetPose(BodyId id, const Pose& pose);
    /// Kinematic bodies: reach this pose at the end of the next step, moving smoothly with the velocity
    /// that takes them there (so they push dynamic bodies). Dynamic bodies are teleported.
    void MoveKinematic(BodyId id, const Pose& pose);

    [[nodiscard]] glm::vec3 GetVelocity(BodyId id) const;
    void SetVelocity(BodyId id, glm::vec3 velocity);
    [[nodiscard]] glm::vec3 GetAngularVelocity(BodyId id) const;
    void SetAngularVelocity(BodyId id, glm::vec3 angularVelocity);
    /// Velocity of the body's material point at a world position.
    [[nodiscard]] glm::vec3 GetPointVelocity(BodyId id, glm::vec3 worldPoint) const;

    /// Forces and torques wait for the next Step(); see ForceMode for units.
    void AddForce(BodyId id, glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyId id, glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId id, glm::vec3 torque, ForceMode mode = ForceMode::Force);

    [[nodiscard]] float GetMass(BodyId id) const;
    void SetMass(BodyId id, float mass);
    void SetDrag(BodyId id, float drag, float angularDrag);
    void SetUseGravity(BodyId id, bool useGravity);
    /// Switches between kinematic and dynamic; velocities are kept.
    void SetKinematic(BodyId id, bool isKinematic);
    [[nodiscard]] bool IsKinematic(BodyId id) const;
    void SetConstraints(BodyId id, uint32_t constraints);
    void SetCollisionDetection(BodyId id, CollisionDetection mode);
    void SetInterpolation(BodyId id, Interpolation mode);
    /// Replaces the collider (shape, centre, size, trigger, material); the pose is kept, the centre of mass moves.
    void SetCollider(BodyId id, const ColliderDef& collider);
    [[nodiscard]] ColliderDef GetCollider(BodyId id) const;
    void SetColliderEnabled(BodyId id, bool enabled);
    void SetLayer(BodyId id, int layer);
    [[nodiscard]] int GetLayer(BodyId id) const;
    void SetGroup(BodyId id, uint32_t group);
    [[nodiscard]] uint64_t GetUserData(BodyId id) const;
    void SetUserData(BodyId id, uint64_t userData);

    // --- filtering ---
    /// Layer matrix: whether bodies on layers a and b collide (all pairs collide by default).
    void SetLayerCollision(int a, int b, bool collide);
    [[nodiscard]] bool GetLayerCollision(int a, int b) const;
    /// Whether the bodies of one group collide with each other (default true; jointed pairs never do).
    void SetGroupSelfCollision(uint32_t group, bool collide);

    // --- joints ---
    /// Creates a joint at the bodies' current poses (the current relative pose is the zero angle).
    JointId CreateJoint(const JointDef& def);
    void DestroyJoint(JointId id);
    [[nodiscard]] bool IsValid(JointId id) const;
    /// Drives the joint's relative angular velocity (connected body to body, world frame, rad/s) with at most
    /// maxTorque (N·m) per joint axis. Needs def.angularMotors. maxTorque 0 leaves the joint free. For the
    /// next Step() only, limits the axis cannot reach within that step are left out of the solver.
    void SetAngularMotor(JointId id, glm::vec3 relativeAngularVelocity, float maxTorque);
    /// Current Euler angles (degrees) of the child relative to the parent about the joint axes x, y, z.
    [[nodiscard]] glm::vec3 GetJointAngles(JointId id) const;

    // --- queries ---
    /// Pairs in contact at the end of the last Step(), sorted by (a, b); valid until the next Step()
    /// or DestroyBody.
    [[nodiscard]] std::span<const ContactPair> Contacts() const;
    /// Closest hit along the segment from..to on layers in layerMask (bit per layer); triggers are skipped.
    [[nodiscard]] std::optional<RaycastHit> Raycast(glm::vec3 from, glm::vec3 to, uint32_t layerMask = ~0u) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
