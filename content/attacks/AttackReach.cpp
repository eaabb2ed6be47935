/*
 * Measures how an attack clip meets the defender by playing it at evenly spaced times and
 * comparing body capsules. For each sample, Run poses the skeleton, converts it to world space
 * with the attacker at rootZ, and updates running minimums and the contact interval. Contact and
 * trunk clearance are tested against the defender's box, while the early gaps are tested against
 * capsules of the given defender poses. Validate runs first because the loop uses the inputs
 * without further checks, and the result is written only when every sample has succeeded.
 */
#include "content/attacks/AttackReach.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/anim/SamplingJob.h"
#include "engine/core/Math.h"

namespace content {

namespace {

using engine::HumanoidBone;

// A bone's striking segment: to a child bone, or to a tip offset in the bone's own frame.
struct Segment {
    HumanoidBone bone;
    // For a tip segment the code relies on FindBone giving a negative index for LastBone; that is
    // what selects the tip offset.
    HumanoidBone child;  // LastBone: use tip
    glm::vec3 tip;
    float radius;  // the ragdoll capsule's
};

// Each bone appears at most once, since FindSegment returns the first match. A bone absent from
// the table, such as Neck, takes no part in the measurement.
constexpr Segment kSegments[] = {
    {HumanoidBone::Hips, HumanoidBone::Spine, {}, 0.11f},
    {HumanoidBone::Spine, HumanoidBone::Chest, {}, 0.12f},
    {HumanoidBone::Chest, HumanoidBone::Neck, {}, 0.13f},
    {HumanoidBone::Head, HumanoidBone::LastBone, {0.0f, 0.2f, 0.02f}, 0.1f},
    {HumanoidBone::LeftUpperLeg, HumanoidBone::LeftLowerLeg, {}, 0.075f},
    {HumanoidBone::RightUpperLeg, HumanoidBone::RightLowerLeg, {}, 0.075f},
    {HumanoidBone::LeftLowerLeg, HumanoidBone::LeftFoot, {}, 0.055f},
    {HumanoidBone::RightLowerLeg, HumanoidBone::RightFoot, {}, 0.055f},
    {HumanoidBone::LeftFoot, HumanoidBone::LastBone, {0.0f, -0.04f, 0.16f}, 0.045f},
    {HumanoidBone::RightFoot, HumanoidBone::LastBone, {0.0f, -0.04f, 0.16f}, 0.045f},
    {HumanoidBone::LeftUpperArm, HumanoidBone::LeftLowerArm, {}, 0.05f},
    {HumanoidBone::RightUpperArm, HumanoidBone::RightLowerArm, {}, 0.05f},
    {HumanoidBone::LeftLowerArm, HumanoidBone::LeftHand, {}, 0.045f},
    {HumanoidBone::RightLowerArm, HumanoidBone::RightHand, {}, 0.045f},
    {HumanoidBone::LeftHand, HumanoidBone::LastBone, {-0.15f, 0.0f, 0.0f}, 0.04f},
    {HumanoidBone::RightHand, HumanoidBone::LastBone, {0.15f, 0.0f, 0.0f}, 0.04f},
};
// Run looks these up without a null check, so every bone listed here needs a row in kSegments.
constexpr HumanoidBone kTrunk[] = {HumanoidBone::Hips, HumanoidBone::Spine, HumanoidBone::Chest, HumanoidBone::Head};

const Segment* FindSegment(HumanoidBone bone) {
    for (const Segment& s : kSegments)
        if (s.bone == bone) return &s;
    return nullptr;
}

// Clamping gives the nearest point of the box. A point inside is its own nearest point, so the
// distance is 0 and never negative; a capsule gap therefore bottoms out at minus the radius,
// however deep the limb goes.
float BoxDistance(const glm::vec3& p, const DefenderVolume& v) { return glm::length(p - glm::clamp(p, v.min, v.max)); }

// Gap between a capsule and the box; negative or zero means touching. Sampled along the segment: the
// capsules are short next to the box, so 9 points are well within a centimetre.
float CapsuleGap(const glm::vec3& a, const glm::vec3& b, float radius, const DefenderVolume& v) {
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i <= 8; ++i) best = std::min(best, BoxDistance(a + (b - a) * (float(i) / 8.0f), v));
    return best - radius;
}

// Gap between two capsules, sampled along both (9 points each).
float CapsuleCapsuleGap(const glm::vec3& a, const glm::vec3& b, float ra, const glm::vec3& c, const glm::vec3& d,
                        float rc) {
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i <= 8; ++i) {
        const glm::vec3 p = a + (b - a) * (float(i) / 8.0f);
        // Closest point of segment cd to p.
        const glm::vec3 cd = d - c;
        const float len2 = glm::dot(cd, cd);
        // Projects p on the segment and clamps to its ends. With c at the origin, d = (0, 0.4, 0)
        // and p = (0.3, 0.1, 0), t is 0.04 / 0.16 = 0.25 and the distance 0.3. A segment of almost
        // no length uses c, avoiding a division by zero.
        const float t = len2 > 1e-12f ? std::clamp(glm::dot(p - c, cd) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(p - (c + cd * t)));
    }
    return best - ra - rc;
}

// Gives both ends in world space. The segment's own bone must exist in the skeleton, because its
// index is used unchecked; a missing child falls back to the tip, turned by the bone's rotation.
void SegmentEnds(const engine::Skeleton& sk, const engine::WorldPose& world, const Segment& s, glm::vec3& a,
                 glm::vec3& b) {
    const int bone = sk.FindBone(s.bone);
    a = world.positions[size_t(bone)];
    const int child = sk.FindBone(s.child);
    b = child >= 0 ? world.positions[size_t(child)] : a + world.rotations[size_t(bone)] * s.tip;
}

}  // namespace

bool AttackReachJob::Validate() const {
    for (const engine::WorldPose* pose : defenderPoses)
        if (!pose || !skeleton || !pose->Matches(*skeleton)) return false;
    // At least two samples are needed because Run divides by samples - 1.
    return skeleton && attack && attack->clip && output && samples >= 2;
}

bool AttackReachJob::Run() const {
    if (!Validate()) return false;
    const engine::Skeleton& sk = *skeleton;
    engine::SkeletonPose pose;
    engine::WorldPose world;
    AttackReach r;
    // Minimums start at the largest float, so a value that is never measured stays there. With no
    // defender poses, for instance, both early gaps keep it.
    r.trunkClearance = std::numeric_limits<float>::max();
    r.earlyGap = std::numeric_limits<float>::max();
    r.earlyLimbGap = std::numeric_limits<float>::max();
    // Reads `world` by reference, so it must be called after the current sample's pose is
    // computed. A bone the skeleton lacks gives a huge gap and never counts as touching.
    auto gapOf = [&](const Segment& s) {
        const int bone = sk.FindBone(s.bone);
        if (bone < 0) return std::numeric_limits<float>::max();
        const glm::vec3 a = world.positions[size_t(bone)];
        const int child = sk.FindBone(s.child);
        const glm::vec3 b = child >= 0 ? world.positions[size_t(child)] : a + world.rotations[size_t(bone)] * s.tip;
        return CapsuleGap(a, b, s.radius, volume);
    };
    for (int i = 0; i < samples; ++i) {
        // Covers both ends of the clip: five samples give 0, 0.25, 0.5, 0.75 and 1.
        const float fraction = float(i) / float(samples - 1);
        engine::SamplingJob sampling{
            .clip = attack->clip.get(), .skeleton = &sk, .time = fraction * attack->clip->length, .output = &pose};
        // The half turn about y makes the attacker face -z, toward the defender's side of rootZ.
        engine::LocalToWorldJob fk{.skeleton = &sk,
                                   .input = &pose,
                                   .root = {.position = {0.0f, 0.0f, rootZ}, .rotation = engine::Euler(0, 180, 0)},
                                   .output = &world};
        // Order matters: sampling fills `pose`, which the world conversion then reads. A failure
        // leaves *output untouched.
        if (!sampling.Run() || !fk.Run()) return false;
        bool touching = false;
        for (HumanoidBone b : attack->attackBones)
            if (const Segment* s = FindSegment(b); s && gapOf(*s) <= 0.0f) touching = true;
        if (touching) {
            // `first` is set once and `last` moves on with each touching sample. Contact at 0.5
            // and 0.75 gives exactly those two values; a break between two contacts is not
            // recorded.
            if (!r.reached) r.first = fraction;
            r.reached = true;
            r.last = fraction;
        }
        // The early part includes its limit. Here only the striking bones are compared, but with
        // every segment of each defender pose.
        if (fraction <= earlyUntil) {
            for (HumanoidBone b : attack->attackBones) {
                const Segment* s = FindSegment(b);
                if (!s || sk.FindBone(s->bone) < 0) continue;
                glm::vec3 a0, a1;
                SegmentEnds(sk, world, *s, a0, a1);
                for (const engine::WorldPose* defender : defenderPoses)
                    for (const Segment& d : kSegments) {
                        if (sk.FindBone(d.bone) < 0) continue;
                        glm::vec3 d0, d1;
                        SegmentEnds(sk, *defender, d, d0, d1);
                        r.earlyGap = std::min(r.earlyGap, CapsuleCapsuleGap(a0, a1, s->radius, d0, d1, d.radius));
                    }
            }
        }
        if (fraction <= earlyUntil) {
            // The other way round from the block above: every attacker segment, against just the
            // defender's left hand and left foot.
            for (const Segment& s : kSegments) {
                if (sk.FindBone(s.bone) < 0) continue;
                glm::vec3 a0, a1;
                SegmentEnds(sk, world, s, a0, a1);
                for (const engine::WorldPose* defender : defenderPoses)
                    for (HumanoidBone limb : {HumanoidBone::LeftHand, HumanoidBone::LeftFoot}) {
                        const Segment* d = FindSegment(limb);
                        glm::vec3 d0, d1;
                        SegmentEnds(sk, *defender, *d, d0, d1);
                        r.earlyLimbGap =
                            std::min(r.earlyLimbGap, CapsuleCapsuleGap(a0, a1, s.radius, d0, d1, d->radius));
                    }
            }
        }
        // Trunk clearance is taken over the whole clip, not just the early part; a negative value
        // means the attacker's body entered the box at some sample.
        for (HumanoidBone b : kTrunk) r.trunkClearance = std::min(r.trunkClearance, gapOf(*FindSegment(b)));
    }
    *output = r;
    return true;
}

}  // namespace content
