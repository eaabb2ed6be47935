#pragma once

#include <string_view>

#include "engine/anim/Skeleton.h"

namespace engine {

/// Body measurements of a standard humanoid, metres. Defaults give a figure about 1.75 m tall.
struct HumanoidProportions {
    float upperLeg = 0.43f;        ///< hip joint to knee
    float lowerLeg = 0.43f;        ///< knee to ankle
    float ankleHeight = 0.08f;     ///< ankle above the ground
    float footLength = 0.13f;      ///< ankle to toes, forward
    float hipHalfWidth = 0.09f;    ///< hips centre to each hip joint, sideways
    float spine = 0.12f;           ///< hips to spine
    float chest = 0.15f;           ///< spine to chest
    float chestToNeck = 0.22f;     ///< chest to neck
    float neck = 0.10f;            ///< neck to head
    float shoulderHeight = 0.18f;  ///< chest to the shoulder bones, up
    float shoulderOffset = 0.03f;  ///< chest centre to each shoulder bone, sideways
    float clavicle = 0.14f;        ///< shoulder bone to upper arm (shoulder joint)
    float upperArm = 0.28f;        ///< shoulder joint to elbow
    float lowerArm = 0.26f;        ///< elbow to wrist
    float thumb = 0.03f;           ///< length of each thumb segment
};

/// The standard humanoid in T-pose: facing +z, y up, arms along -x (left) and +x (right), identity rest
/// rotations, hips as the root. Bones: the body, toes and thumbs (no eyes, jaw or other fingers); names are
/// `namePrefix` + the humanoid name ("LeftUpperArm").
SkeletonDef MakeStandardHumanoid(const HumanoidProportions& proportions = {}, std::string_view namePrefix = {});

}  // namespace engine
