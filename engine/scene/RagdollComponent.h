#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ragdoll/Ragdoll.h"

namespace engine {

/// An active ragdoll whose muscles follow animated bone transforms. Its physical bones are child
/// objects named after the muscles (made when the component wakes, so a template can dress them);
/// the figure you see is them. It never initialises itself: the game runs Initiate() (fit the
/// muscles to their targets) and Build() (bodies and joints). From then on every frame's final
/// animated pose is the target of the next physics steps.
class RagdollComponent : public Component {
public:
    /// Set before Awake: the muscles and tuning.
    RagdollDef def;
    /// Balance events; wire them before Build.
    RagdollEvents events;

    void Awake() override;
    void OnDestroy() override;

    /// The root of the animated skeleton the muscles follow (readable and replaceable).
    Transform* TargetRoot() const { return targetRoot_.Get(); }
    void SetTargetRoot(Transform* root) { targetRoot_.Reset(root); }
    int MuscleCount() const { return static_cast<int>(def.muscles.size()); }
    /// A muscle's target: the animated bone it follows (readable and replaceable).
    Transform* MuscleTarget(int muscle) const;
    void SetMuscleTarget(int muscle, Transform* target);
    /// The physical bone object of a muscle (its joint object).
    GameObject* BoneObject(int muscle) const;
    /// The muscle whose bone object this is, or -1.
    int MuscleOf(const GameObject* bone) const;

    /// First phase: fits the muscles to their targets' current pose. False (and a log line) when a
    /// target is missing.
    bool Initiate();
    /// Second phase: bodies and joints at the targets.
    bool Build();
    bool IsBuilt() const { return ragdoll_ && ragdoll_->IsBuilt(); }

    /// Loosens a muscle's pin by `unpin` and pushes it with `force` (N over one step) at `point`.
    void Hit(int muscle, float unpin, const glm::vec3& force, const glm::vec3& point);
    /// Limp for good.
    void SetDead();
    RagdollState State() const { return ragdoll_ ? ragdoll_->State() : RagdollState::Puppet; }
    /// The simulation itself (valid after Initiate).
    Ragdoll& Get() { return *ragdoll_; }

    /// Takes the targets' current world pose (the runtime calls it after the IK solve).
    void FeedTargets(float dt);
    void BeforeStep();
    void AfterStep();
    /// Dresses the physical figure: the solids on the target skeleton are drawn where the bodies carry
    /// their bones (bones without a muscle ride on their parent). The renderer calls it before drawing.
    void UpdateVisuals();

    static const std::vector<RagdollComponent*>& All();

private:
    bool ReadTargets(std::vector<Pose>& out) const;
    std::unique_ptr<Ragdoll> ragdoll_;
    std::vector<Ref<GameObject>> bones_;
    std::vector<Ref<Transform>> targets_;
    Ref<Transform> targetRoot_;
    std::vector<Pose> targetPoses_;
    bool registered_ = false;
    bool reportedNonFinite_ = false;
};

}  // namespace engine
