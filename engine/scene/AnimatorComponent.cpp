/*
 * Mirrors a skeleton as a tree of scene objects and copies poses between them and an Animator.
 * Awake builds or adopts the bone objects and registers the component; Animate then advances the
 * animator and writes its pose out. SolveIK runs later in the frame: it reads the bones back, so
 * edits made in between count, and writes the solved pose. Both need Awake to have run.
 */
#include "engine/scene/AnimatorComponent.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ik/BipedIKSolveJob.h"

namespace engine {
namespace {
// The live animators of a context, in the order they registered.
struct AnimatorComponentRegistry {
    std::vector<AnimatorComponent*> all;
};
// Uses the context of the object's own scene, so registering and removing reach the same list
// whichever context is current.
std::vector<AnimatorComponent*>& Registry(const GameObject& object) {
    return object.scene().context().Get<AnimatorComponentRegistry>().all;
}
}  // namespace

const std::vector<AnimatorComponent*>& AnimatorComponent::All() {
    return Context::Current().Get<AnimatorComponentRegistry>().all;
}

void AnimatorComponent::Awake() {
    assert(skeleton && "an animator needs its skeleton before Awake");
    animator_ = std::make_unique<Animator>(*skeleton);
    // Bone objects: reuse children of the same names (a template may have made them), else create.
    Scene& scene = gameObject().scene();
    bones_.assign(static_cast<size_t>(skeleton->BoneCount()), nullptr);
    // A parent must have a lower index than its children, because its entry in bones_ is read
    // here. Only the direct parent is searched, and an adopted object is moved to the rest pose
    // like a new one.
    for (int i = 0; i < skeleton->BoneCount(); ++i) {
        const BoneDef& def = skeleton->Bone(i);
        Transform* parent = def.parent < 0 ? &transform() : bones_[static_cast<size_t>(def.parent)];
        Transform* bone = parent->Find(def.name);
        if (!bone) bone = &scene.CreateGameObject(def.name, parent)->transform();
        bone->SetLocalPosition(def.restPosition);
        bone->SetLocalRotation(def.restRotation);
        bones_[static_cast<size_t>(i)] = bone;
    }
    Registry(gameObject()).push_back(this);
}

void AnimatorComponent::OnDestroy() { std::erase(Registry(gameObject()), this); }

Transform* AnimatorComponent::GetBoneTransform(HumanoidBone bone) const {
    return skeleton ? GetBoneTransformByIndex(skeleton->FindBone(bone)) : nullptr;
}

// Before Awake bones_ is empty, so any index gives nullptr.
Transform* AnimatorComponent::GetBoneTransformByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(bones_.size())) return nullptr;
    return bones_[static_cast<size_t>(index)];
}

// Every bone takes a rotation, but at most one takes a position; the others keep the offsets set
// in Awake. ReadPose copies the same values the other way.
void AnimatorComponent::WritePose() {
    const SkeletonPose& pose = animator_->GetPose();
    int translated = TranslatedBone(*skeleton);
    for (size_t i = 0; i < bones_.size(); ++i) bones_[i]->SetLocalRotation(pose.localRotations[i]);
    if (translated >= 0) bones_[static_cast<size_t>(translated)]->SetLocalPosition(pose.hipsPosition);
}

void AnimatorComponent::ReadPose() {
    SkeletonPose& pose = animator_->GetMutablePose();
    for (size_t i = 0; i < bones_.size(); ++i) pose.localRotations[i] = bones_[i]->LocalRotation();
    int translated = TranslatedBone(*skeleton);
    if (translated >= 0) pose.hipsPosition = bones_[static_cast<size_t>(translated)]->LocalPosition();
}

void AnimatorComponent::Animate(float dt) {
    animator_->Update(dt);
    WritePose();
}

void AnimatorComponent::SolveIK() {
    bool any = false;
    for (IKGoal goal : {IKGoal::LeftHand, IKGoal::RightHand, IKGoal::LeftFoot, IKGoal::RightFoot}) {
        any |= ik.GetIKPositionWeight(goal) > 0.0f;
    }
    // With all four weights at zero the bones keep what the animation and later edits gave them.
    if (!any) return;
    ReadPose();
    BipedIKSolveJob job{
        skeleton.get(), &ik, {transform().Position(), transform().Rotation()}, &animator_->GetMutablePose(), &world_};
    // The pose is written back only when the job reports success.
    if (job.Run()) WritePose();
}

}  // namespace engine
