/*
 * Builds the T-pose skeleton of a fighter figure and maps ragdoll muscles to the bones they
 * follow. MakeFigureSkeletonDef takes the engine's standard humanoid, renames its bones with
 * FigureBoneName and has AddFingers append four finger chains per hand. Parents are stored as
 * indices into the bone list, so new bones go at its end and leave the earlier indices valid.
 * MuscleBone is a separate table lookup.
 */
#include "content/figures/FigureSkeleton.h"

#include <array>

#include "engine/ragdoll/HumanoidRagdoll.h"

namespace content {

using engine::HumanoidBone;

std::string FigureBoneName(HumanoidBone bone) { return "[" + std::string(engine::HumanoidBoneName(bone)) + "]"; }

std::string PlaceholderBoneName(HumanoidBone bone) { return "Placeholder" + FigureBoneName(bone); }

namespace {

// One finger: its three bones, where it leaves the palm (z, hand-relative) and its length scale.
struct Finger {
    HumanoidBone proximal, intermediate, distal;
    float z;
    float scale;
};

void AddFingers(engine::SkeletonDef& def, HumanoidBone hand, float side, float handScale,
                const std::array<Finger, 4>& fingers) {
    // Finds the hand by its humanoid id, so the renaming of bones does not matter here. An index
    // stays valid while fingers are appended; a reference could dangle when the vector
    // reallocates.
    int handIndex = -1;
    for (size_t i = 0; i < def.bones.size(); ++i)
        if (def.bones[i].humanoid == hand) handIndex = static_cast<int>(i);
    for (const Finger& f : fingers) {
        const float k = handScale * f.scale;
        auto add = [&](HumanoidBone bone, int parent, glm::vec3 offset) {
            def.bones.push_back(
                {.name = FigureBoneName(bone), .humanoid = bone, .parent = parent, .restPosition = offset});
            return static_cast<int>(def.bones.size()) - 1;
        };
        // The spot on the palm scales with the hand alone, the finger's own lengths also with its
        // scale. With a hand of 1, the right middle finger starts at x 0.085, z 0.009, and its
        // next bones follow at 0.0432 and about 0.0302. For the left hand, side flips x.
        const int p = add(f.proximal, handIndex, {side * 0.085f * handScale, 0.0f, f.z * handScale});
        const int m = add(f.intermediate, p, {side * 0.04f * k, 0.0f, 0.0f});
        add(f.distal, m, {side * 0.028f * k, 0.0f, 0.0f});
    }
}

}  // namespace

engine::SkeletonDef MakeFigureSkeletonDef(const FigureProportions& proportions) {
    using B = HumanoidBone;
    engine::SkeletonDef def = engine::MakeStandardHumanoid(proportions.body);
    for (engine::BoneDef& bone : def.bones) bone.name = FigureBoneName(bone.humanoid);
    AddFingers(def, B::LeftHand, -1.0f, proportions.hand,
               {{{B::LeftIndexProximal, B::LeftIndexIntermediate, B::LeftIndexDistal, 0.027f, 1.0f},
                 {B::LeftMiddleProximal, B::LeftMiddleIntermediate, B::LeftMiddleDistal, 0.009f, 1.08f},
                 {B::LeftRingProximal, B::LeftRingIntermediate, B::LeftRingDistal, -0.009f, 1.0f},
                 {B::LeftLittleProximal, B::LeftLittleIntermediate, B::LeftLittleDistal, -0.026f, 0.8f}}});
    AddFingers(def, B::RightHand, 1.0f, proportions.hand,
               {{{B::RightIndexProximal, B::RightIndexIntermediate, B::RightIndexDistal, 0.027f, 1.0f},
                 {B::RightMiddleProximal, B::RightMiddleIntermediate, B::RightMiddleDistal, 0.009f, 1.08f},
                 {B::RightRingProximal, B::RightRingIntermediate, B::RightRingDistal, -0.009f, 1.0f},
                 {B::RightLittleProximal, B::RightLittleIntermediate, B::RightLittleDistal, -0.026f, 0.8f}}});
    return def;
}

HumanoidBone MuscleBone(int muscle) {
    using B = HumanoidBone;
    // The position in this list is the muscle index (14 gives LeftHand), so a change to the muscle
    // order has to be made here too.
    static constexpr std::array<B, engine::kHumanoidMuscleCount> kBones = {
        B::Hips,         B::LeftUpperLeg,  B::RightUpperLeg, B::LeftLowerLeg, B::RightLowerLeg, B::LeftFoot,
        B::RightFoot,    B::Spine,         B::Chest,         B::Head,         B::LeftUpperArm,  B::RightUpperArm,
        B::LeftLowerArm, B::RightLowerArm, B::LeftHand,      B::RightHand};
    if (muscle < 0 || muscle >= engine::kHumanoidMuscleCount) return B::LastBone;
    return kBones[static_cast<size_t>(muscle)];
}

}  // namespace content
