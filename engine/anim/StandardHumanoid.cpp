/*
 * Generates a humanoid skeleton definition from body proportions, adding bones outward from the
 * hips: legs, then spine to head, then arms with thumbs. Each bone is attached by its parent's
 * humanoid id, so a parent must be added before its children. Rest rotations stay at identity, so
 * every offset runs along the same axes.
 */
#include "engine/anim/StandardHumanoid.h"

#include <string>

namespace engine {

namespace {

// Collects bones in the order they are added. It keeps only a view of the prefix, so the prefix
// text must outlive the builder.
class Builder {
public:
    explicit Builder(std::string_view prefix) : prefix_(prefix) {}

    // Adds a bone under `parent` (a humanoid id already added, or LastBone for the root).
    void Add(HumanoidBone bone, HumanoidBone parent, glm::vec3 offset) {
        // Stays -1 when no added bone has the parent's id. LastBone is never added, so passing it
        // makes a root; a parent not added yet would give -1 too.
        int parentIndex = -1;
        for (size_t i = 0; i < def_.bones.size(); ++i)
            if (def_.bones[i].humanoid == parent) parentIndex = static_cast<int>(i);
        def_.bones.push_back({.name = std::string(prefix_) + std::string(HumanoidBoneName(bone)),
                              .humanoid = bone,
                              .parent = parentIndex,
                              .restPosition = offset});
    }
    // Moves the definition out, so this is the builder's last call.
    SkeletonDef Take() { return std::move(def_); }

private:
    std::string_view prefix_;
    SkeletonDef def_;
};

}  // namespace

SkeletonDef MakeStandardHumanoid(const HumanoidProportions& p, std::string_view namePrefix) {
    using B = HumanoidBone;
    Builder b(namePrefix);
    // The height is the sum of the leg parts, so the foot bones end at ankleHeight: 0.4 + 0.4 +
    // 0.1 puts the hips at 0.9 and the feet at 0.1.
    b.Add(B::Hips, B::LastBone, {0.0f, p.upperLeg + p.lowerLeg + p.ankleHeight, 0.0f});
    // Legs; side = -1 is the left (-x).
    for (float side : {-1.0f, 1.0f}) {
        const bool left = side < 0.0f;
        const B upper = left ? B::LeftUpperLeg : B::RightUpperLeg;
        const B lower = left ? B::LeftLowerLeg : B::RightLowerLeg;
        const B foot = left ? B::LeftFoot : B::RightFoot;
        b.Add(upper, B::Hips, {side * p.hipHalfWidth, 0.0f, 0.0f});
        b.Add(lower, upper, {0.0f, -p.upperLeg, 0.0f});
        b.Add(foot, lower, {0.0f, -p.lowerLeg, 0.0f});
        // Dropping three quarters of the ankle height leaves the toes at a quarter of it: 0.025
        // for an ankle at 0.1.
        b.Add(left ? B::LeftToes : B::RightToes, foot, {0.0f, -p.ankleHeight * 0.75f, p.footLength});
    }
    b.Add(B::Spine, B::Hips, {0.0f, p.spine, 0.0f});
    b.Add(B::Chest, B::Spine, {0.0f, p.chest, 0.0f});
    b.Add(B::Neck, B::Chest, {0.0f, p.chestToNeck, 0.0f});
    b.Add(B::Head, B::Neck, {0.0f, p.neck, 0.0f});
    // Arms in T-pose along the side's x.
    for (float side : {-1.0f, 1.0f}) {
        const bool left = side < 0.0f;
        const B shoulder = left ? B::LeftShoulder : B::RightShoulder;
        const B upper = left ? B::LeftUpperArm : B::RightUpperArm;
        const B lower = left ? B::LeftLowerArm : B::RightLowerArm;
        const B hand = left ? B::LeftHand : B::RightHand;
        const B thumb1 = left ? B::LeftThumbProximal : B::RightThumbProximal;
        const B thumb2 = left ? B::LeftThumbIntermediate : B::RightThumbIntermediate;
        const B thumb3 = left ? B::LeftThumbDistal : B::RightThumbDistal;
        // Multiplying x by side mirrors the whole arm, since each later bone's offset adds to this
        // one.
        b.Add(shoulder, B::Chest, {side * p.shoulderOffset, p.shoulderHeight, 0.0f});
        b.Add(upper, shoulder, {side * p.clavicle, 0.0f, 0.0f});
        b.Add(lower, upper, {side * p.upperArm, 0.0f, 0.0f});
        b.Add(hand, lower, {side * p.lowerArm, 0.0f, 0.0f});
        b.Add(thumb1, hand, {side * 0.02f, 0.0f, 0.03f});
        b.Add(thumb2, thumb1, {side * p.thumb, 0.0f, 0.01f});
        b.Add(thumb3, thumb2, {side * p.thumb, 0.0f, 0.0f});
    }
    return b.Take();
}

}  // namespace engine
