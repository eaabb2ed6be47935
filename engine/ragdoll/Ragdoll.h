#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/ragdoll/RagdollDef.h"

namespace engine {

/// Balance state of a ragdoll.
enum class RagdollState {
    Puppet,    ///< on its feet: pins and muscles follow the target
    Unpinned,  ///< lost balance: pins off, weak muscles, falling or lying
    GetUp,     ///< getting back to the target: muscles and pins ramp up
    Dead,      ///< limp; never gets up
};

/// Callbacks for balance changes; any may be empty. They run inside FixedUpdate, after the state changed.
struct RagdollEvents {
    std::function<void()> onLostBalance;        ///< puppet → unpinned
    std::function<void(bool frontUp)> onGetUp;  ///< unpinned → get-up; frontUp: lying on its back
    std::function<void()> onRegainedBalance;    ///< get-up → puppet
};

/// An active ragdoll: one body + capsule + joint per muscle that follows an animated target skeleton
/// (the visible figure is the bodies). The caller feeds target poses each frame, calls FixedUpdate before
/// each PhysicsWorld::Step, and reads the bodies' poses. Nothing is created until both initialisation
/// phases ran: Initiate (fit to the target) and Build (bodies and joints). The world must outlive it.
class Ragdoll {
public:
    Ragdoll(PhysicsWorld& world, RagdollDef def);
    ~Ragdoll();
    Ragdoll(const Ragdoll&) = delete;
    Ragdoll& operator=(const Ragdoll&) = delete;

    /// First phase: checks the definition and fits capsules and joint frames to the current targets
    /// (set them first). Returns false, creating nothing, on a bad definition or non-finite targets.
    [[nodiscard]] bool Initiate();
    /// Second phase: creates bodies at the target poses and joints between them. Needs Initiate.
    [[nodiscard]] bool Build();
    /// True once Build succeeded.
    [[nodiscard]] bool IsBuilt() const { return built_; }

    // --- muscles, in definition order ---
    [[nodiscard]] int MuscleCount() const { return int(def_.muscles.size()); }
    [[nodiscard]] const MuscleDef& Muscle(int i) const { return def_.muscles[size_t(i)]; }
    /// Index of the muscle with this exact name, or -1.
    [[nodiscard]] int FindMuscle(std::string_view name) const;
    /// The bone's body (empty before Build).
    [[nodiscard]] BodyId MuscleBody(int i) const;
    /// The bone's joint to its parent (empty for the root and before Build).
    [[nodiscard]] JointId MuscleJoint(int i) const;
    /// World pose of the physical bone (its target bone's frame, carried by the body).
    [[nodiscard]] Pose BonePose(int i) const;
    /// Muscle whose body is this one, or -1.
    [[nodiscard]] int MuscleOfBody(BodyId body) const;

    // --- targets ---
    /// The caller's id of the target root (opaque here); readable and replaceable.
    [[nodiscard]] uint64_t TargetRoot() const { return targetRoot_; }
    void SetTargetRoot(uint64_t rootId) { targetRoot_ = rootId; }
    /// World pose of the target root (figure space for Initiate; the get-up suggestion keeps its height).
    [[nodiscard]] const Pose& TargetRootPose() const { return targetRootPose_; }
    void SetTargetRootPose(const Pose& pose) { targetRootPose_ = pose; }
    /// The caller's id of a muscle's target bone (opaque here); readable and replaceable.
    [[nodiscard]] uint64_t MuscleTarget(int i) const { return muscles_[size_t(i)].targetId; }
    void SetMuscleTarget(int i, uint64_t targetId) { muscles_[size_t(i)].targetId = targetId; }
    /// Sets every muscle's target world pose (span size MuscleCount). dt > 0 derives target velocities
    /// from the previous poses (use the frame's delta); dt = 0 keeps them at zero (a jump).
    void SetTargetPoses(std::span<const Pose> poses, float dt);
    /// Sets one muscle's target world pose without touching its velocity.
    void SetTargetPose(int i, const Pose& pose);
    [[nodiscard]] const Pose& TargetPose(int i) const { return muscles_[size_t(i)].target; }

    // --- drive ---
    /// Drives pins and muscles and updates the balance state; call once before each PhysicsWorld::Step.
    void FixedUpdate();
    /// A hit on muscle i: loosens its pin by unpin (spreading to neighbours) and pushes it with force
    /// (newtons over the next step) at a world point. Ignored before Build or for a bad index.
    void Hit(int i, float unpin, glm::vec3 force, glm::vec3 point);
    /// Moves every body onto its target at rest (after a scene teleport); keeps the state.
    void SnapToTargets();

    [[nodiscard]] RagdollState State() const { return state_; }
    /// Switches to the dead state (limp, stays down). There is no way back.
    void SetDead();
    /// Knocked out (e.g. a dying fighter before the final hit): hits unpin it almost fully (resistance ×
    /// knockedOutResistanceScale), the next hit makes it lose balance at the following step, and it also
    /// loses balance once root or chest is knockedOutDistance off its target: the next real hit fells it. Off again
    /// with false; SetDead does not clear it.
    void SetKnockedOut(bool knockedOut = true) { knockedOut_ = knockedOut; }
    [[nodiscard]] bool IsKnockedOut() const { return knockedOut_; }
    /// Braced (a fighter committed to its own attack): hits unpin it less (resistance ×
    /// bracedResistanceScale) and it keeps its balance up to bracedDistance, so a block's hit pushes it
    /// back without felling it. Knocked out wins over braced.
    void SetBraced(bool braced = true) { braced_ = braced; }
    [[nodiscard]] bool IsBraced() const { return braced_; }
    /// Seconds spent in the current state.
    [[nodiscard]] float StateTime() const { return stateTime_; }
    /// Master weights (0..1) multiplying every pin and muscle (on top of state and hits).
    void SetPinWeight(float w) { masterPin_ = w; }
    void SetMuscleWeight(float w) { masterMuscle_ = w; }
    /// Current effective pin weight of muscle i (0..1).
    [[nodiscard]] float PinWeight(int i) const;
    /// Where the target root would stand to get up where the body lies (root height and rotation kept).
    [[nodiscard]] Pose GetUpRootPose() const;
    [[nodiscard]] const RagdollTuning& Tuning() const { return def_.tuning; }
    RagdollTuning& MutableTuning() { return def_.tuning; }

    RagdollEvents events;

private:
    struct MuscleState {
        uint64_t targetId = 0;
        Pose target;                     // bone's target world pose
        glm::vec3 targetVelocity{0.0f};  // of the target bone origin
        glm::vec3 targetAngularVelocity{0.0f};
        glm::quat bodyOffset{1, 0, 0, 0};  // body rotation = bone rotation * bodyOffset
        ColliderDef capsule;               // in the body frame
        glm::vec3 jointAxis{1, 0, 0};      // body frame: twist (segment direction)
        glm::vec3 jointHinge{0, 0, 1};     // body frame
        glm::vec3 forwardLocal{0, 0, 1};   // figure forward in the body frame
        std::vector<int> children;
        float hitPin = 1.0f;  // pin weight left after hits, regains over time
        BodyId body;
        JointId joint;
        glm::vec3 pendingForce{0.0f};
        glm::vec3 pendingPoint{0.0f};
        bool hasPendingForce = false;
        glm::quat driveTarget{1, 0, 0, 0};  // body target and body rotations of the current Drive pass
        glm::quat driveBody{1, 0, 0, 0};
    };

    void UpdateState(float h);
    void Drive(float h);
    void EnterState(RagdollState next);
    [[nodiscard]] Pose BodyTargetPose(int i) const;
    [[nodiscard]] float RootDistance(int i) const;

    PhysicsWorld& world_;
    RagdollDef def_;
    std::vector<MuscleState> muscles_;
    uint64_t targetRoot_ = 0;
    Pose targetRootPose_;
    bool initiated_ = false;
    bool built_ = false;
    RagdollState state_ = RagdollState::Puppet;
    float stateTime_ = 0.0f;
    float stillTime_ = 0.0f;
    float getUpPin_ = 0.0f;
    float masterPin_ = 1.0f;
    float masterMuscle_ = 1.0f;
    bool knockedOut_ = false;
    bool knockDownPending_ = false;  // a hit landed while knocked out: lose balance at the next step
    bool braced_ = false;
};

}  // namespace engine
