#pragma once

#include <string>

#include "engine/anim/HumanoidBone.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/StandardHumanoid.h"

namespace content {

/// Measurements of a fighter figure: the standard humanoid's body plus the hand.
struct FigureProportions {
    engine::HumanoidProportions body;  ///< legs, spine, arms, thumbs (metres)
    float hand = 1.0f;                 ///< scales palm and finger lengths (1: an adult hand)
};

/// A model bone's name: the humanoid name in brackets ("[LeftHand]"). The brackets keep one bone's
/// name from being part of another's ("[Chest]" is not in "[UpperChest]", "[LeftHand]" not in
/// "[LeftHandThumb]"), so containment picks exactly one bone.
std::string FigureBoneName(engine::HumanoidBone bone);
/// The body template's placeholder bone standing for `bone` ("Placeholder[LeftHand]"): it contains
/// the model bone's name and no other.
std::string PlaceholderBoneName(engine::HumanoidBone bone);

/// The fighter skeleton in T-pose: the standard humanoid (body, toes, thumbs) plus index, middle,
/// ring and little fingers of both hands, bones named by FigureBoneName.
engine::SkeletonDef MakeFigureSkeletonDef(const FigureProportions& proportions = {});

/// The humanoid bone each ragdoll muscle follows, by muscle index (engine::HumanoidMuscle order);
/// LastBone for an index out of range.
engine::HumanoidBone MuscleBone(int muscle);

}  // namespace content
