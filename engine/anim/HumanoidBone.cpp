/*
 * Turns a humanoid bone id into its name through a table indexed by the enum's value. Ids outside
 * the valid range share the table's extra last entry.
 */
#include "engine/anim/HumanoidBone.h"

#include <array>

namespace engine {

namespace {

// Entry order must follow the enum's numbering, from Hips at 0 to UpperChest at 54, with LastBone
// at 55. A missing entry would still compile: later names would shift down one place and the last
// slot would be an empty view.
constexpr std::array<std::string_view, kHumanoidBoneCount + 1> kNames = {
    "Hips",
    "LeftUpperLeg",
    "RightUpperLeg",
    "LeftLowerLeg",
    "RightLowerLeg",
    "LeftFoot",
    "RightFoot",
    "Spine",
    "Chest",
    "Neck",
    "Head",
    "LeftShoulder",
    "RightShoulder",
    "LeftUpperArm",
    "RightUpperArm",
    "LeftLowerArm",
    "RightLowerArm",
    "LeftHand",
    "RightHand",
    "LeftToes",
    "RightToes",
    "LeftEye",
    "RightEye",
    "Jaw",
    "LeftThumbProximal",
    "LeftThumbIntermediate",
    "LeftThumbDistal",
    "LeftIndexProximal",
    "LeftIndexIntermediate",
    "LeftIndexDistal",
    "LeftMiddleProximal",
    "LeftMiddleIntermediate",
    "LeftMiddleDistal",
    "LeftRingProximal",
    "LeftRingIntermediate",
    "LeftRingDistal",
    "LeftLittleProximal",
    "LeftLittleIntermediate",
    "LeftLittleDistal",
    "RightThumbProximal",
    "RightThumbIntermediate",
    "RightThumbDistal",
    "RightIndexProximal",
    "RightIndexIntermediate",
    "RightIndexDistal",
    "RightMiddleProximal",
    "RightMiddleIntermediate",
    "RightMiddleDistal",
    "RightRingProximal",
    "RightRingIntermediate",
    "RightRingDistal",
    "RightLittleProximal",
    "RightLittleIntermediate",
    "RightLittleDistal",
    "UpperChest",
    "LastBone",
};

}  // namespace

std::string_view HumanoidBoneName(HumanoidBone bone) {
    // The range check comes first because the cast would turn a negative id into a huge index.
    return IsValidHumanoidBone(bone) ? kNames[static_cast<size_t>(bone)] : kNames.back();
}

}  // namespace engine
