/*
 * Creates rest poses and turns local poses into world poses by forward kinematics. One bone,
 * chosen by TranslatedBone, takes its local position from the pose, and both halves must use that
 * same choice; the other bones keep their rest offsets.
 */
#include "engine/anim/SkeletonPose.h"

namespace engine {

SkeletonPose SkeletonPose::Rest(const Skeleton& skeleton) {
    SkeletonPose pose;
    pose.SetToRest(skeleton);
    return pose;
}

void SkeletonPose::SetToRest(const Skeleton& skeleton) {
    localRotations.resize(static_cast<size_t>(skeleton.BoneCount()));
    for (int i = 0; i < skeleton.BoneCount(); ++i)
        localRotations[static_cast<size_t>(i)] = skeleton.Bone(i).restRotation;
    hipsPosition = skeleton.Bone(TranslatedBone(skeleton)).restPosition;
}

int TranslatedBone(const Skeleton& skeleton) {
    const int hips = skeleton.HipsIndex();
    return hips >= 0 ? hips : 0;
}

bool LocalToWorldJob::Validate() const { return skeleton && input && output && input->Matches(*skeleton); }

bool LocalToWorldJob::Run() const {
    if (!Validate()) return false;
    const auto count = static_cast<size_t>(skeleton->BoneCount());
    output->positions.resize(count);
    output->rotations.resize(count);
    const int translated = TranslatedBone(*skeleton);
    // A single forward pass is enough because parents are listed before children, so the parent's
    // world values are already written when a bone reads them.
    for (size_t i = 0; i < count; ++i) {
        const BoneDef& bone = skeleton->Bones()[i];
        const glm::vec3 local = static_cast<int>(i) == translated ? input->hipsPosition : bone.restPosition;
        glm::vec3 parentPos = root.position;
        glm::quat parentRot = root.rotation;
        if (bone.parent >= 0) {
            parentPos = output->positions[static_cast<size_t>(bone.parent)];
            parentRot = output->rotations[static_cast<size_t>(bone.parent)];
        }
        // The offset is in the parent's frame: under a parent turned 90 degrees about z, a local
        // (1, 0, 0) lands at parent + (0, 1, 0).
        output->positions[i] = parentPos + parentRot * local;
        output->rotations[i] = parentRot * input->localRotations[i];
    }
    return true;
}

}  // namespace engine
