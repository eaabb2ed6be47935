// The pose solver: limbs reach their targets, bend toward their poles as pure hinges, and mirror cleanly.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "content/attacks/PoseSolver.h"
#include "engine/anim/StandardHumanoid.h"

namespace {

using content::BodyPose;
using engine::HumanoidBone;

// Keeps the local joint rotations beside the world positions worked out from them, so a test can
// check hinges on one and reach on the other.
struct Solved {
    engine::SkeletonPose local;
    engine::WorldPose world;
};

class PoseSolverTest : public ::testing::Test {
protected:
    engine::Skeleton skeleton = *engine::Skeleton::Create(engine::MakeStandardHumanoid());

    // The pose solver must run first, as the second job reads s.local to fill s.world. Failures
    // use EXPECT because ASSERT cannot be used in a function that returns a value.
    Solved Solve(const BodyPose& pose) {
        Solved s;
        content::PoseSolveJob job{.skeleton = &skeleton, .input = &pose, .output = &s.local};
        EXPECT_TRUE(job.Run());
        engine::LocalToWorldJob fk{.skeleton = &skeleton, .input = &s.local, .output = &s.world};
        EXPECT_TRUE(fk.Run());
        return s;
    }
    // The bone index is used unchecked, so ask only for bones the skeleton has.
    glm::vec3 At(const Solved& s, HumanoidBone b) { return s.world.positions[size_t(skeleton.FindBone(b))]; }
    glm::quat Local(const Solved& s, HumanoidBone b) { return s.local.localRotations[size_t(skeleton.FindBone(b))]; }
};

TEST_F(PoseSolverTest, ReachableTargetsAreMetAndMiddleJointsAreHinges) {
    BodyPose pose;
    pose.hips = {0.0f, -0.1f, 0.0f};
    pose.torso = {10.0f, 20.0f, 0.0f};
    pose.hand[BodyPose::kLeft] = {-0.1f, 1.3f, 0.3f};
    pose.hand[BodyPose::kRight] = {0.3f, 1.1f, 0.2f};
    pose.foot[BodyPose::kLeft] = {-0.12f, 0.08f, 0.2f};
    pose.foot[BodyPose::kRight] = {0.1f, 0.5f, 0.3f};
    const Solved s = Solve(pose);
    struct Case {
        HumanoidBone end, lower;
        glm::vec3 target, hinge;
    };
    // Mirroring across x keeps the x part of a rotation axis and flips y and z, so the arms need
    // opposite hinges while both legs share +x.
    const Case cases[] = {
        {HumanoidBone::LeftHand, HumanoidBone::LeftLowerArm, pose.hand[0], {0, 1, 0}},
        {HumanoidBone::RightHand, HumanoidBone::RightLowerArm, pose.hand[1], {0, -1, 0}},
        {HumanoidBone::LeftFoot, HumanoidBone::LeftLowerLeg, pose.foot[0], {1, 0, 0}},
        {HumanoidBone::RightFoot, HumanoidBone::RightLowerLeg, pose.foot[1], {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::HumanoidBoneName(c.end)));
        EXPECT_LT(glm::distance(At(s, c.end), c.target), 2e-3f);
        glm::quat q = Local(s, c.lower);
        // With a negative w, glm::axis would point the opposite way and a correct bend would fail
        // the dot product.
        if (q.w < 0.0f) q = -q;  // either sign is the same rotation
        const glm::vec3 axis = glm::axis(q);
        // An axis means little when there is hardly any turn, so a real bend is required too. A
        // dot product of 0.999 allows about 2.6 degrees of tilt.
        EXPECT_GT(glm::angle(q), glm::radians(5.0f));
        EXPECT_GT(glm::dot(axis, c.hinge), 0.999f) << "bends about the hinge axis, forward for arms, back for legs";
    }
}

TEST_F(PoseSolverTest, OutOfReachStretchesTowardTheTargetAndPolesChooseTheBend) {
    BodyPose pose;
    pose.hand[BodyPose::kRight] = {0.17f, 1.39f, 2.0f};  // far ahead of the right shoulder
    pose.foot[BodyPose::kLeft] = {-0.09f, 0.3f, 0.1f};
    pose.knee[BodyPose::kLeft] = {0.0f, 0.0f, 1.0f};
    const Solved s = Solve(pose);
    const glm::vec3 shoulder = At(s, HumanoidBone::RightUpperArm);
    const glm::vec3 dir = glm::normalize(At(s, HumanoidBone::RightHand) - shoulder);
    EXPECT_GT(dir.z, 0.999f);
    EXPECT_NEAR(glm::distance(At(s, HumanoidBone::RightHand), shoulder), 0.54f, 2e-3f);
    // The foot target is at z = 0.1, so a knee beyond 0.2 sits ahead of the foot, toward the +z
    // pole.
    EXPECT_GT(At(s, HumanoidBone::LeftLowerLeg).z, 0.2f) << "the knee goes where its pole points";
    // A target at the shoulder folds the elbow no further than 145 degrees.
    BodyPose folded;
    folded.hand[BodyPose::kLeft] = {-0.17f, 1.39f, 0.0f};
    const Solved f = Solve(folded);
    glm::quat elbow = Local(f, HumanoidBone::LeftLowerArm);
    // A unit quaternion turns by 2 acos(|w|), so a 145 degree bend has |w| = cos 72.5 = 0.301. The
    // extra half degree is tolerance.
    EXPECT_LE(glm::degrees(2.0f * std::acos(std::abs(elbow.w))), 145.5f);
}

TEST_F(PoseSolverTest, MirroringTwiceGivesThePoseBackAndMirrorsTheBody) {
    BodyPose pose;
    pose.pelvis = {5.0f, 30.0f, -10.0f};
    pose.hand[BodyPose::kRight] = {0.3f, 1.2f, 0.4f};
    const BodyPose twice = content::Mirrored(content::Mirrored(pose));
    EXPECT_EQ(twice.pelvis, pose.pelvis);
    EXPECT_EQ(twice.hand[1], pose.hand[1]);
    const Solved a = Solve(pose);
    const Solved b = Solve(content::Mirrored(pose));
    const glm::vec3 ra = At(a, HumanoidBone::RightHand);
    const glm::vec3 lb = At(b, HumanoidBone::LeftHand);
    EXPECT_LT(glm::distance(glm::vec3(-ra.x, ra.y, ra.z), lb), 2e-3f);
    // This pose sets nothing for the head, so its position shows whether the pelvis angles were
    // mirrored as well.
    const glm::vec3 ha = At(a, HumanoidBone::Head), hb = At(b, HumanoidBone::Head);
    EXPECT_LT(glm::distance(glm::vec3(-ha.x, ha.y, ha.z), hb), 1e-3f);
}

}  // namespace
