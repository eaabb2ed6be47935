#pragma once

#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"
#include "engine/ik/BipedIK.h"

namespace engine {

/// A humanoid animator on a model object: one child object per skeleton bone, posed every frame from
/// the animator's output. The runtime runs Animate() in the animation phase and SolveIK() after the
/// late updates, so passes in LateUpdate (a stance pass) edit the bone transforms in between.
class AnimatorComponent : public Component {
public:
    /// Set before Awake (the template's job). Shared by every figure of the same build.
    std::shared_ptr<const Skeleton> skeleton;
    /// Goals for the IK solve; weights start at 0 (no IK).
    BipedIK ik;

    void Awake() override;
    void OnDestroy() override;

    Animator& GetAnimator() { return *animator_; }
    /// The bone's object, or nullptr when the skeleton lacks it.
    Transform* GetBoneTransform(HumanoidBone bone) const;
    Transform* GetBoneTransformByIndex(int index) const;
    const std::vector<Transform*>& BoneTransforms() const { return bones_; }

    /// Runs the state machine and writes the sampled pose onto the bone objects.
    void Animate(float dt);
    /// Reads the bones back (after late updates), solves the IK goals and writes the result.
    void SolveIK();

    /// Every live animator component (the runtime iterates these).
    static const std::vector<AnimatorComponent*>& All();

private:
    void ReadPose();
    void WritePose();
    std::unique_ptr<Animator> animator_;
    std::vector<Transform*> bones_;
    SkeletonPose scratch_;
    WorldPose world_;
};

}  // namespace engine
