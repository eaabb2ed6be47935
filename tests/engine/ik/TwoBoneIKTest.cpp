/*
 * Checks a two-bone IK job by its effect on joint positions rather than by the quaternions it
 * writes. Solve runs the job on a three-joint chain and rebuilds the chain from the two
 * corrections, so the tests can compare end positions, bone lengths and bend direction with plain
 * vector maths. BendOffset gives the side to which the middle joint sticks out. The last test
 * covers RotationBetween on its own, opposite directions included.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/ik/TwoBoneIKJob.h"

namespace engine {
namespace {

struct Chain {
    glm::vec3 start, mid, end;
};

// Applies the job's corrections to the chain's positions.
Chain Solve(const Chain& c, const glm::vec3& target, const glm::vec3& hint, bool* reached = nullptr) {
    glm::quat r0, r1;
    // Run has to return true even for a target out of reach; that outcome goes to the optional
    // reached flag instead.
    const TwoBoneIKJob job{.start = c.start,
                           .mid = c.mid,
                           .end = c.end,
                           .target = target,
                           .bendHint = hint,
                           .upperCorrection = &r0,
                           .lowerCorrection = &r1,
                           .reached = reached};
    EXPECT_TRUE(job.Run());
    const glm::vec3 mid = c.start + r0 * (c.mid - c.start);
    // The upper correction carries the whole limb, so the lower bone is turned by r0 first and by
    // r1 after it. The order matters because rotations do not commute in general.
    return {c.start, mid, mid + r1 * (r0 * (c.end - c.mid))};
}

// The middle joint's offset from the start-end line.
glm::vec3 BendOffset(const Chain& c) {
    // Start and end must not coincide: normalising a zero vector gives NaN.
    const glm::vec3 axis = glm::normalize(c.end - c.start);
    const glm::vec3 m = c.mid - c.start;
    return m - axis * glm::dot(m, axis);
}

const Chain kStraight{{0, 0, 0}, {0, -0.4f, 0}, {0, -0.8f, 0}};
const Chain kBent{{0, 0, 0}, {0, -0.38f, 0.12f}, {0, -0.75f, 0}};

TEST(TwoBoneIK, ReachesReachableTargetsKeepingBoneLengths) {
    // Distances run from about 0.11 to 0.77, within range of both chains. {0, 0.6f, 0} lies
    // opposite the rest direction and needs a half-turn swing.
    const glm::vec3 targets[] = {{0, -0.5f, 0.2f}, {0.3f, -0.3f, 0.1f},   {0, -0.77f, 0},   {0.1f, 0.0f, 0.5f},
                                 {0, 0.6f, 0},     {-0.2f, -0.1f, -0.3f}, {0, -0.1f, 0.05f}};
    for (const Chain& chain : {kStraight, kBent}) {
        for (const glm::vec3& target : targets) {
            bool reached = false;
            const Chain s = Solve(chain, target, {0, 0, 1}, &reached);
            EXPECT_TRUE(reached);
            EXPECT_LT(glm::length(s.end - target), 1e-4f) << target.x << "," << target.y << "," << target.z;
            EXPECT_NEAR(glm::length(s.mid - s.start), glm::length(chain.mid - chain.start), 1e-5f);
            EXPECT_NEAR(glm::length(s.end - s.mid), glm::length(chain.end - chain.mid), 1e-5f);
        }
    }
}

TEST(TwoBoneIK, StraightLimbBendsTowardTheHint) {
    for (const glm::vec3& hint : {glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), glm::vec3(1, 0, 0)}) {
        // With two 0.4 bones and the target at 0.5, the middle joint stands sqrt(0.16 - 0.0625),
        // about 0.31, off the line. A straight chain has no bend of its own, so the hint has to
        // pick the side.
        const Chain s = Solve(kStraight, {0, -0.5f, 0}, hint);
        EXPECT_GT(glm::dot(glm::normalize(BendOffset(s)), hint), 0.99f);
    }
}

TEST(TwoBoneIK, BentLimbKeepsItsBendPlaneOverTheHint) {
    // The animated middle joint points to +z; a hint toward -z must not flip it.
    const Chain s = Solve(kBent, {0.1f, -0.5f, 0.1f}, {0, 0, -1});
    EXPECT_GT(BendOffset(s).z, 0.05f);
}

TEST(TwoBoneIK, GoalSwungOntoTheBendCarriesTheBendWithTheSwing) {
    // A standing leg, knee forward and a little out: sent straight ahead (or a little up or down), the knee
    // comes up in the leg's own plane (its outward lean about 0.3 of the bend) instead of turning out sideways.
    const Chain leg{{0, 0, 0}, {0.03f, -0.4f, 0.1f}, {0, -0.8f, 0}};
    for (const glm::vec3& target : {glm::vec3(0, 0, 0.7f), glm::vec3(0, -0.15f, 0.65f), glm::vec3(0, 0.1f, 0.6f)}) {
        const Chain s = Solve(leg, target, {0, 0, 1});
        EXPECT_LT(glm::length(s.end - target), 1e-4f);
        const glm::vec3 bend = glm::normalize(BendOffset(s));
        EXPECT_GT(bend.y, 0.85f) << target.y << "," << target.z;
        EXPECT_LT(std::abs(bend.x), 0.45f) << target.y << "," << target.z;
    }
}

TEST(TwoBoneIK, UnreachableTargetStretchesStraightTowardIt) {
    for (const glm::vec3& target : {glm::vec3(0, -3, 0), glm::vec3(1, -1, 1), glm::vec3(0, 2, 0)}) {
        bool reached = true;
        const Chain s = Solve(kBent, target, {0, 0, 1}, &reached);
        EXPECT_FALSE(reached);
        // The limb is longest with both bones in line, about 0.7875 here; the nearest target is
        // about 1.73 away.
        const float reach = glm::length(kBent.mid - kBent.start) + glm::length(kBent.end - kBent.mid);
        EXPECT_NEAR(glm::length(s.end - s.start), reach, 1e-4f);
        EXPECT_GT(glm::dot(glm::normalize(s.end - s.start), glm::normalize(target - s.start)), 0.99999f);
    }
}

TEST(TwoBoneIK, TargetAtTheRootFoldsWithoutNaN) {
    // The bones differ in length, so the end cannot land exactly on the root; the test asks for
    // finite positions, not for a hit.
    const Chain s = Solve(kBent, kBent.start, {0, 0, 1});
    for (const glm::vec3& p : {s.mid, s.end})
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(p[i]));
}

TEST(TwoBoneIK, RefusesDegenerateBonesAndMissingOutputs) {
    glm::quat r0, r1;
    // The upper bone has zero length, so it has no direction to rotate. The extra parentheses keep
    // the commas in the braces from splitting the macro's argument.
    EXPECT_FALSE((TwoBoneIKJob{
        .start = {0, 0, 0}, .mid = {0, 0, 0}, .end = {0, -1, 0}, .upperCorrection = &r0, .lowerCorrection = &r1}
                      .Run()));
    EXPECT_FALSE((TwoBoneIKJob{.start = {0, 0, 0}, .mid = {0, -1, 0}, .end = {0, -2, 0}}.Run()));
}

TEST(RotationBetween, TakesFromOntoTo) {
    const glm::vec3 dirs[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, {0.3f, -0.4f, 0.5f}};
    // The pairs include equal and exactly opposite directions, where the cross product is zero and
    // gives no axis. The last direction is passed in unnormalised, with a length of about 0.71.
    for (const glm::vec3& a : dirs)
        for (const glm::vec3& b : dirs)
            EXPECT_GT(glm::dot(RotationBetween(a, b) * glm::normalize(a), glm::normalize(b)), 0.99999f);
}

}  // namespace
}  // namespace engine
