/*
 * Maps each goal to its limb's bones and keeps stored weights within 0 to 1 for the solve job.
 */
#include "engine/ik/BipedIK.h"

#include <algorithm>
#include <cmath>

namespace engine {

IKLimbBones LimbBones(IKGoal goal) {
    using B = HumanoidBone;
    switch (goal) {
        case IKGoal::LeftFoot:
            return {B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot};
        case IKGoal::RightFoot:
            return {B::RightUpperLeg, B::RightLowerLeg, B::RightFoot};
        case IKGoal::LeftHand:
            return {B::LeftUpperArm, B::LeftLowerArm, B::LeftHand};
        case IKGoal::RightHand:
            return {B::RightUpperArm, B::RightLowerArm, B::RightHand};
    }
    return {B::LastBone, B::LastBone, B::LastBone};
}

void BipedIK::SetIKPositionWeight(IKGoal goal, float weight) {
    // The finite test comes first because clamp lets NaN through; NaN and infinity become 0, which
    // leaves the limb animated, while 1.5 becomes 1.
    goals_[Index(goal)].weight = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

}  // namespace engine
