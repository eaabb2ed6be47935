/*
 * Turns the weighted goals of one figure into changed local rotations. Run validates, computes the
 * animated world pose by forward kinematics, solves each weighted limb from it and writes the
 * blended rotations back to the local pose. Because that pose is both input and output, the
 * animation must write it anew before the next run, or the solve starts from limbs already moved.
 */
#include "engine/ik/BipedIKSolveJob.h"

#include <algorithm>

#include "engine/ik/TwoBoneIKJob.h"

namespace engine {

namespace {

struct LimbIndices {
    int upper = -1;
    int lower = -1;
    int end = -1;
};

// The limb's bone indices, or all -1 unless the three bones form a direct chain.
LimbIndices FindLimb(const Skeleton& skeleton, IKGoal goal) {
    const IKLimbBones bones = LimbBones(goal);
    const LimbIndices l{skeleton.FindBone(bones.upper), skeleton.FindBone(bones.lower), skeleton.FindBone(bones.end)};
    if (l.upper < 0 || l.lower < 0 || l.end < 0) return {};
    if (skeleton.Bone(l.lower).parent != l.upper || skeleton.Bone(l.end).parent != l.lower) return {};
    return l;
}

}  // namespace

bool BipedIKSolveJob::Validate() const {
    if (!skeleton || !ik || !pose || !world || !pose->Matches(*skeleton)) return false;
    for (int g = 0; g < kIKGoalCount; ++g) {
        const auto goal = static_cast<IKGoal>(g);
        // A goal of weight 0 may lack its limb, so a skeleton without arms still passes while only
        // the feet are weighted.
        if (ik->GetIKPositionWeight(goal) > 0.0f && FindLimb(*skeleton, goal).upper < 0) return false;
    }
    return true;
}

bool BipedIKSolveJob::Run() const {
    if (!Validate()) return false;
    LocalToWorldJob fk{.skeleton = skeleton, .input = pose, .root = root, .output = world};
    fk.Run();
    bool changed = false;
    // The four limbs hang off bones no limb moves (hips, shoulders), so one animated world pose serves all.
    for (int g = 0; g < kIKGoalCount; ++g) {
        const auto goal = static_cast<IKGoal>(g);
        float weight = ik->GetIKPositionWeight(goal);
        if (weight <= 0.0f) continue;
        // Validate has found this limb for every weight above 0, so the indices are not negative
        // and the casts below hold.
        const LimbIndices limb = FindLimb(*skeleton, goal);
        const auto upper = static_cast<size_t>(limb.upper);
        const auto lower = static_cast<size_t>(limb.lower);
        const auto end = static_cast<size_t>(limb.end);
        const bool isLeg = goal == IKGoal::LeftFoot || goal == IKGoal::RightFoot;
        // With footFullWeight 0.5, a foot weight of 0.25 becomes 0.5, and 0.5 or more becomes 1.
        // Settings outside (0, 1) keep the plain weight, which also rules out a division by zero.
        if (isLeg && ik->settings.footFullWeight > 0.0f && ik->settings.footFullWeight < 1.0f)
            weight = std::min(weight / ik->settings.footFullWeight, 1.0f);

        glm::quat upperFix;
        glm::quat lowerFix;
        const TwoBoneIKJob solve{.start = world->positions[upper],
                                 .mid = world->positions[lower],
                                 .end = world->positions[end],
                                 .target = ik->GetIKPosition(goal),
                                 .bendHint = root.rotation * (isLeg ? ik->settings.kneeBend : ik->settings.elbowBend),
                                 .upperCorrection = &upperFix,
                                 .lowerCorrection = &lowerFix};
        if (!solve.Run()) continue;  // a zero-length bone: leave the limb animated

        const int parent = skeleton->Bone(limb.upper).parent;
        const glm::quat parentWorld = parent >= 0 ? world->rotations[static_cast<size_t>(parent)] : root.rotation;
        const glm::quat upperWorld = upperFix * world->rotations[upper];
        const glm::quat lowerWorld = lowerFix * upperFix * world->rotations[lower];
        const glm::quat solvedUpper = WorldToLocalRotation(parentWorld, upperWorld);
        // Relative to the solved upper bone, since world still holds the animated one.
        const glm::quat solvedLower = WorldToLocalRotation(upperWorld, lowerWorld);

        // Blend animated to solved in local space: weight 0 is exactly the animation.
        glm::quat& upperLocal = pose->localRotations[upper];
        glm::quat& lowerLocal = pose->localRotations[lower];
        upperLocal = glm::normalize(glm::slerp(upperLocal, solvedUpper, weight));
        lowerLocal = glm::normalize(glm::slerp(lowerLocal, solvedLower, weight));
        if (ik->settings.keepEndRotation) {
            // The end bone hangs from the blended lower bone, not the fully solved one. At weight
            // 0.5, using lowerWorld here would turn the hand or foot away from its animated world
            // rotation.
            const glm::quat blendedLowerWorld = parentWorld * upperLocal * lowerLocal;
            pose->localRotations[end] = WorldToLocalRotation(blendedLowerWorld, world->rotations[end]);
        }
        changed = true;
    }
    // World still holds the animated pose, so it is recomputed once any limb was written.
    if (changed) fk.Run();
    return true;
}

}  // namespace engine
