#include "content/attacks/PoseSolver.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/Math.h"

namespace content {

namespace {

using engine::HumanoidBone;

struct Limb {
    HumanoidBone upper, lower, end;
    glm::vec3 hinge;  // rest-frame hinge axis of the middle joint
};

// Elbows fold the forearm forward from the T-pose, knees fold the shin backward.
constexpr Limb kArms[2] = {
    {HumanoidBone::LeftUpperArm, HumanoidBone::LeftLowerArm, HumanoidBone::LeftHand, {0, 1, 0}},
    {HumanoidBone::RightUpperArm, HumanoidBone::RightLowerArm, HumanoidBone::RightHand, {0, -1, 0}}};
constexpr Limb kLegs[2] = {
    {HumanoidBone::LeftUpperLeg, HumanoidBone::LeftLowerLeg, HumanoidBone::LeftFoot, {1, 0, 0}},
    {HumanoidBone::RightUpperLeg, HumanoidBone::RightLowerLeg, HumanoidBone::RightFoot, {1, 0, 0}}};
constexpr float kMinInteriorDegrees = 35.0f;  // smallest angle between the two segments
constexpr HumanoidBone kTrunk[] = {HumanoidBone::Hips, HumanoidBone::Spine, HumanoidBone::Chest, HumanoidBone::Head};

// The rotation taking the orthonormal pair (a0, h0) onto (a, h).
glm::quat FrameRotation(const glm::vec3& a0, const glm::vec3& h0, const glm::vec3& a, const glm::vec3& h) {
    const glm::mat3 from(a0, h0, glm::cross(a0, h0));
    const glm::mat3 to(a, h, glm::cross(a, h));
    return glm::normalize(glm::quat_cast(to * glm::transpose(from)));
}

glm::vec3 AnyPerpendicular(const glm::vec3& u) {
    const glm::vec3 other = std::abs(u.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    return glm::normalize(glm::cross(u, other));
}

struct TwoBoneResult {
    glm::quat upper, lower;  // world rotations
};

// Analytic two-bone IK: root at `a`, segment lengths l1 and l2, the middle joint bent toward `pole`.
TwoBoneResult SolveTwoBone(const glm::vec3& a, const glm::vec3& target, const glm::vec3& pole, float l1, float l2,
                           const glm::vec3& restAxis, const glm::vec3& restHinge) {
    glm::vec3 toTarget = target - a;
    float d = glm::length(toTarget);
    const glm::vec3 u = d > 1e-5f ? toTarget / d : restAxis;
    // Keep a sliver of bend at full stretch so the bend plane (and the hinge axis) stays defined, and fold
    // no further than the ragdoll's elbows and knees can (145 degrees).
    const float minD = std::sqrt(l1 * l1 + l2 * l2 - 2.0f * l1 * l2 * std::cos(glm::radians(kMinInteriorDegrees)));
    d = std::clamp(d, minD, (l1 + l2) * 0.9995f);
    const float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2.0f * l1 * d), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    glm::vec3 p = pole - u * glm::dot(pole, u);
    p = glm::length(p) > 1e-4f ? glm::normalize(p) : AnyPerpendicular(u);
    const glm::vec3 joint = a + u * (l1 * cosA) + p * (l1 * sinA);
    const glm::vec3 e1 = glm::normalize(joint - a);
    const glm::vec3 e2 = glm::normalize(a + u * d - joint);
    const glm::vec3 h = glm::normalize(glm::cross(p, u));
    return {FrameRotation(restAxis, restHinge, e1, h), FrameRotation(restAxis, restHinge, e2, h)};
}

// Half of a rotation, for spreading the torso angles over two bones.
glm::quat Half(const glm::quat& q) { return glm::normalize(glm::slerp(glm::quat(1, 0, 0, 0), q, 0.5f)); }

}  // namespace

bool PoseSolveJob::Validate() const {
    if (!skeleton || !input || !output) return false;
    for (const Limb* limbs : {kArms, kLegs})
        for (int side = 0; side < 2; ++side)
            for (HumanoidBone b : {limbs[side].upper, limbs[side].lower, limbs[side].end})
                if (skeleton->FindBone(b) < 0) return false;
    for (HumanoidBone b : kTrunk)
        if (skeleton->FindBone(b) < 0) return false;
    return true;
}

bool PoseSolveJob::Run() const {
    if (!Validate()) return false;
    const engine::Skeleton& sk = *skeleton;
    const BodyPose& in = *input;
    engine::SkeletonPose pose = engine::SkeletonPose::Rest(sk);
    auto local = [&](HumanoidBone b) -> glm::quat& { return pose.localRotations[size_t(sk.FindBone(b))]; };

    // Trunk first: it carries the shoulders and hip joints the limbs start from.
    pose.hipsPosition += in.hips;
    local(HumanoidBone::Hips) = engine::Euler(in.pelvis);
    const glm::quat torso = Half(engine::Euler(in.torso));
    local(HumanoidBone::Spine) = torso;
    local(HumanoidBone::Chest) = torso;
    local(HumanoidBone::Head) = engine::Euler(in.head);

    engine::WorldPose world;
    engine::LocalToWorldJob fk{.skeleton = &sk, .input = &pose, .output = &world};
    if (!fk.Run()) return false;

    auto solveLimb = [&](const Limb& limb, const glm::vec3& target, const glm::vec3& pole) {
        const int upper = sk.FindBone(limb.upper);
        const int lower = sk.FindBone(limb.lower);
        const int end = sk.FindBone(limb.end);
        const glm::vec3 restAxis = glm::normalize(sk.Bone(lower).restPosition);
        const float l1 = glm::length(sk.Bone(lower).restPosition);
        const float l2 = glm::length(sk.Bone(end).restPosition);
        const glm::quat parent = world.rotations[size_t(sk.Bone(upper).parent)];
        const TwoBoneResult r =
            SolveTwoBone(world.positions[size_t(upper)], target, pole, l1, l2, restAxis, limb.hinge);
        pose.localRotations[size_t(upper)] = engine::WorldToLocalRotation(parent, r.upper);
        pose.localRotations[size_t(lower)] = engine::WorldToLocalRotation(r.upper, r.lower);
        return r.lower;
    };
    for (int side = 0; side < 2; ++side) {
        solveLimb(kArms[side], in.hand[size_t(side)], in.elbow[size_t(side)]);
        const glm::quat shin = solveLimb(kLegs[side], in.foot[size_t(side)], in.knee[size_t(side)]);
        local(kLegs[side].end) = engine::WorldToLocalRotation(shin, engine::Euler(in.footAngles[size_t(side)]));
    }
    *output = std::move(pose);
    return true;
}

}  // namespace content
