/*
 * Checks the solver that bends arms and legs so that hands and feet reach given goals. Each test
 * poses the standard figure, sets goals and weights, runs BipedIKSolveJob and measures the
 * resulting world positions and rotations. The fixture keeps the animated input apart from the
 * solved output, so both can be compared after a solve. Covered are reach, blending by weight,
 * goals out of reach, the side to which knees and elbows bend, smooth motion and refused input.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/anim/StandardHumanoid.h"
#include "engine/ik/BipedIKSolveJob.h"

namespace engine {
namespace {

glm::quat About(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }

// Tests change animated, ik and root, then call Solve, which fills pose and world. Both outputs
// hold the result of the latest solve, so read them before solving again.
class BipedIKFixture : public ::testing::Test {
protected:
    Skeleton skeleton = *Skeleton::Create(MakeStandardHumanoid());
    SkeletonPose animated = SkeletonPose::Rest(skeleton);
    BipedIK ik;
    RootTransform root;
    SkeletonPose pose;
    WorldPose world;

    // The result is used as an index without a check, so ask only for bones the standard figure
    // has.
    size_t Bone(HumanoidBone b) const { return static_cast<size_t>(skeleton.FindBone(b)); }
    // An ordinary animated stance: knees and elbows slightly bent.
    void BendAnimatedLimbs() {
        // Hip and knee turn in opposite directions about the same axis. This moves the knee off
        // the line from hip to foot and gives the limb a bend plane of its own.
        for (HumanoidBone b : {HumanoidBone::LeftUpperLeg, HumanoidBone::RightUpperLeg})
            animated.localRotations[Bone(b)] = About(-10, {1, 0, 0});
        for (HumanoidBone b : {HumanoidBone::LeftLowerLeg, HumanoidBone::RightLowerLeg})
            animated.localRotations[Bone(b)] = About(20, {1, 0, 0});
        animated.localRotations[Bone(HumanoidBone::LeftUpperArm)] = About(70, {0, 0, 1});   // arm down
        animated.localRotations[Bone(HumanoidBone::LeftLowerArm)] = About(-30, {0, 1, 0});  // forearm forward
    }
    bool Solve() {
        // The job changes pose in place, so each solve starts from a fresh copy of the animated
        // pose; otherwise repeated solves would build on each other.
        pose = animated;
        return BipedIKSolveJob{.skeleton = &skeleton, .ik = &ik, .root = root, .pose = &pose, .world = &world}.Run();
    }
    // World pose of the animated input under the same root but without any goals, as the baseline
    // for comparisons.
    WorldPose Animated() const {
        WorldPose w;
        LocalToWorldJob{.skeleton = &skeleton, .input = &animated, .root = root, .output = &w}.Run();
        return w;
    }
    // Offset of a limb's middle joint from the line of its outer joints.
    glm::vec3 BendOffset(const WorldPose& w, IKGoal goal) const {
        const IKLimbBones l = LimbBones(goal);
        const glm::vec3 a = w.positions[Bone(l.upper)], m = w.positions[Bone(l.lower)], e = w.positions[Bone(l.end)];
        const glm::vec3 axis = glm::normalize(e - a);
        // Removes the part of m - a that runs along the limb. With a = (0, 0, 0), m = (0, -1, 0.1)
        // and e = (0, -2, 0) the axis is (0, -1, 0), the dot product is 1 and (0, 0, 0.1) remains.
        // For a straight limb the result is close to zero and its direction means nothing.
        return (m - a) - axis * glm::dot(m - a, axis);
    }
};

TEST_F(BipedIKFixture, ReachesReachableGoalsWithinOneCentimetre) {
    struct Case {
        IKGoal goal;
        glm::vec3 target;  // model frame
    };
    const Case cases[] = {
        {IKGoal::LeftHand, {-0.5f, 1.2f, 0.2f}},    {IKGoal::LeftHand, {-0.3f, 1.0f, 0.3f}},
        {IKGoal::LeftHand, {-0.45f, 1.55f, 0.25f}}, {IKGoal::LeftHand, {-0.2f, 1.1f, -0.2f}},
        {IKGoal::LeftFoot, {-0.09f, 0.3f, 0.2f}},   {IKGoal::LeftFoot, {-0.12f, 0.2f, 0.3f}},
        {IKGoal::LeftFoot, {-0.09f, 0.6f, 0.5f}},   {IKGoal::LeftFoot, {-0.3f, 0.15f, -0.2f}},
        {IKGoal::RightFoot, {0.09f, 0.1f, -0.1f}},  {IKGoal::RightFoot, {0.2f, 0.4f, 0.2f}},
    };
    const RootTransform placements[] = {
        {},
        {.position = {0.3f, -0.2f, 1.5f}, .rotation = About(180, {0, 1, 0})},
    };
    // Every target is tried from the straight and the bent pose under both placements, which makes
    // 2 * 2 * 10 = 40 solves.
    for (bool bent : {false, true}) {
        animated = SkeletonPose::Rest(skeleton);
        if (bent) BendAnimatedLimbs();
        for (const RootTransform& placement : placements) {
            root = placement;
            for (const Case& c : cases) {
                // A new BipedIK drops the goal and weight of the previous case, so just one limb
                // is driven at a time.
                ik = BipedIK();
                // Goals are world positions, so the target is carried along with the root. Under
                // the second placement (-0.5, 1.2, 0.2) turns to (0.5, 1.2, -0.2) and then moves
                // to (0.8, 1.0, 1.3).
                const glm::vec3 goal = root.position + root.rotation * c.target;
                ik.SetIKPosition(c.goal, goal);
                ik.SetIKPositionWeight(c.goal, 1.0f);
                ASSERT_TRUE(Solve());
                const glm::vec3 end = world.positions[Bone(LimbBones(c.goal).end)];
                EXPECT_LT(glm::length(end - goal), 0.01f)
                    << "goal " << static_cast<int>(c.goal) << " at " << c.target.x << "," << c.target.y << ","
                    << c.target.z << (bent ? " bent" : " rest");
            }
        }
    }
}

TEST_F(BipedIKFixture, AllThreeGoalsAtOnce) {
    BendAnimatedLimbs();
    const glm::vec3 hand{-0.4f, 1.1f, 0.3f}, left{-0.1f, 0.35f, 0.25f}, right{0.1f, 0.08f, -0.05f};
    ik.SetIKPosition(IKGoal::LeftHand, hand);
    ik.SetIKPosition(IKGoal::LeftFoot, left);
    ik.SetIKPosition(IKGoal::RightFoot, right);
    // All limbs are solved in the same run, so one limb's solution must not disturb another's.
    for (IKGoal g : {IKGoal::LeftHand, IKGoal::LeftFoot, IKGoal::RightFoot}) ik.SetIKPositionWeight(g, 1.0f);
    ASSERT_TRUE(Solve());
    EXPECT_LT(glm::length(world.positions[Bone(HumanoidBone::LeftHand)] - hand), 0.01f);
    EXPECT_LT(glm::length(world.positions[Bone(HumanoidBone::LeftFoot)] - left), 0.01f);
    EXPECT_LT(glm::length(world.positions[Bone(HumanoidBone::RightFoot)] - right), 0.01f);
}

TEST_F(BipedIKFixture, WeightZeroLeavesTheAnimatedPoseUnchanged) {
    BendAnimatedLimbs();
    ik.SetIKPosition(IKGoal::LeftHand, {-0.3f, 1.0f, 0.3f});
    ik.SetIKPosition(IKGoal::LeftFoot, {0, 0.5f, 0.5f});
    ASSERT_TRUE(Solve());  // weights start at 0
    // The comparison is exact on purpose: a limb without weight must keep its rotations bit for
    // bit, not merely end up close to them.
    for (size_t i = 0; i < pose.localRotations.size(); ++i)
        EXPECT_EQ(pose.localRotations[i], animated.localRotations[i]);
    EXPECT_EQ(pose.hipsPosition, animated.hipsPosition);
    const WorldPose expected = Animated();
    for (size_t i = 0; i < world.positions.size(); ++i) EXPECT_EQ(world.positions[i], expected.positions[i]);
}

TEST_F(BipedIKFixture, WeightsBlendBetweenAnimatedAndSolved) {
    BendAnimatedLimbs();
    const glm::vec3 goal{-0.09f, 0.45f, 0.4f};
    ik.SetIKPosition(IKGoal::LeftFoot, goal);
    // The distance without any solving is the first bound, so even the weight of 0.25 must bring
    // the foot closer.
    const float animatedMiss = glm::length(Animated().positions[Bone(HumanoidBone::LeftFoot)] - goal);
    float previous = animatedMiss;
    for (float w : {0.25f, 0.5f, 0.75f, 1.0f}) {
        ik.SetIKPositionWeight(IKGoal::LeftFoot, w);
        ASSERT_TRUE(Solve());
        const float miss = glm::length(world.positions[Bone(HumanoidBone::LeftFoot)] - goal);
        // Each larger weight must bring the foot strictly closer than the one before; only the
        // full weight has to reach the goal.
        EXPECT_LT(miss, previous) << "weight " << w;
        previous = miss;
    }
    EXPECT_LT(previous, 0.01f);
    // Weights outside 0 to 1 are clamped when they are set: 7 reads back as 1 and -1 as 0.
    ik.SetIKPositionWeight(IKGoal::LeftFoot, 7.0f);
    EXPECT_EQ(ik.GetIKPositionWeight(IKGoal::LeftFoot), 1.0f);
    ik.SetIKPositionWeight(IKGoal::LeftFoot, -1.0f);
    EXPECT_EQ(ik.GetIKPositionWeight(IKGoal::LeftFoot), 0.0f);
}

// With footFullWeight a foot reaches its goal from that weight on and blends below it; hands keep the
// plain blend.
TEST_F(BipedIKFixture, FootFullWeightReachesTheFootGoalFromThatWeightOn) {
    BendAnimatedLimbs();
    ik.settings.footFullWeight = 0.8f;
    const glm::vec3 foot{-0.09f, 0.45f, 0.4f}, hand{-0.3f, 1.0f, 0.3f};
    ik.SetIKPosition(IKGoal::LeftFoot, foot);
    ik.SetIKPosition(IKGoal::LeftHand, hand);
    // Measures one limb at one weight. The weight goes back to 0 after the solve so that the next
    // call does not drive this limb too; world still holds the solved result.
    auto miss = [&](float w, IKGoal goal, glm::vec3 target) {
        ik.SetIKPositionWeight(goal, w);
        EXPECT_TRUE(Solve());
        ik.SetIKPositionWeight(goal, 0.0f);
        return glm::length(world.positions[Bone(LimbBones(goal).end)] - target);
    };
    EXPECT_LT(miss(0.8f, IKGoal::LeftFoot, foot), 0.01f);
    EXPECT_LT(miss(0.9f, IKGoal::LeftFoot, foot), 0.01f);
    const float half = miss(0.4f, IKGoal::LeftFoot, foot);
    EXPECT_GT(half, 0.01f) << "below the full weight the foot still blends";
    // Below the full weight the foot must land between the two ends: closer than the animated pose
    // but not on the goal.
    EXPECT_LT(half, glm::length(Animated().positions[Bone(HumanoidBone::LeftFoot)] - foot));
    EXPECT_GT(miss(0.8f, IKGoal::LeftHand, hand), 0.01f) << "the hand keeps the plain blend";
    EXPECT_LT(miss(1.0f, IKGoal::LeftHand, hand), 0.01f);
}

TEST_F(BipedIKFixture, UnreachableGoalStretchesTheLimbStraightTowardIt) {
    BendAnimatedLimbs();
    // The default proportions supply the expected segment lengths and must match the figure that
    // the fixture builds.
    const HumanoidProportions p;
    struct Case {
        IKGoal goal;
        glm::vec3 target;
        float length;
    };
    // The greatest reach of a limb is the sum of its two segments, so a fully stretched limb has
    // exactly that distance between its outer joints.
    const Case cases[] = {{IKGoal::LeftFoot, {-0.1f, -1.5f, 0.8f}, p.upperLeg + p.lowerLeg},
                          {IKGoal::RightFoot, {1.5f, 0.5f, 0.0f}, p.upperLeg + p.lowerLeg},
                          {IKGoal::LeftHand, {-0.5f, 1.4f, 2.0f}, p.upperArm + p.lowerArm}};
    for (const Case& c : cases) {
        ik = BipedIK();
        ik.SetIKPosition(c.goal, c.target);
        ik.SetIKPositionWeight(c.goal, 1.0f);
        ASSERT_TRUE(Solve());
        const IKLimbBones l = LimbBones(c.goal);
        const glm::vec3 start = world.positions[Bone(l.upper)];
        const glm::vec3 end = world.positions[Bone(l.end)];
        EXPECT_NEAR(glm::length(end - start), c.length, 1e-3f);
        // A cosine above 0.9999 allows less than one degree between the limb and the direction to
        // the goal.
        EXPECT_GT(glm::dot(glm::normalize(end - start), glm::normalize(c.target - start)), 0.9999f);
    }
}

TEST_F(BipedIKFixture, KneesBendForwardAndElbowsBackOrDownFromAStraightPose) {
    // Rest pose: every limb straight, so the bend comes from the settings.
    ik.SetIKPosition(IKGoal::LeftFoot, {-0.09f, 0.35f, 0.1f});
    ik.SetIKPosition(IKGoal::RightFoot, {0.09f, 0.3f, -0.1f});
    ik.SetIKPosition(IKGoal::LeftHand, {-0.45f, 1.3f, 0.0f});
    for (IKGoal g : {IKGoal::LeftHand, IKGoal::LeftFoot, IKGoal::RightFoot}) ik.SetIKPositionWeight(g, 1.0f);
    // The goals above are world positions and do not turn with the root. In the model's own frame
    // the left foot goal becomes (0.09, 0.35, -0.1).
    root = {.position = {0, 0, 0}, .rotation = About(180, {0, 1, 0})};  // the model faces -z
    ASSERT_TRUE(Solve());
    // The bend must follow the turned model, so forward is taken from the root and is (0, 0, -1)
    // here; a fixed +z would test the wrong side.
    const glm::vec3 forward = root.rotation * glm::vec3(0, 0, 1);
    EXPECT_GT(glm::dot(BendOffset(world, IKGoal::LeftFoot), forward), 0.05f);
    EXPECT_GT(glm::dot(BendOffset(world, IKGoal::RightFoot), forward), 0.05f);
    const glm::vec3 elbow = BendOffset(world, IKGoal::LeftHand);
    // The elbow must lie behind the shoulder-hand line and also below it, so both parts are
    // checked separately.
    EXPECT_LT(glm::dot(elbow, forward), 0.0f);
    EXPECT_LT(elbow.y, 0.0f);
}

TEST_F(BipedIKFixture, BentAnimatedLimbKeepsItsBendPlane) {
    // Animated elbow raised: the upper arm points down-out, the forearm back up and in. The elbow's offset
    // points out and up, against the settings' backward-down hint; a nearby goal must keep that side.
    animated.localRotations[Bone(HumanoidBone::LeftUpperArm)] = About(40, {0, 0, 1});
    animated.localRotations[Bone(HumanoidBone::LeftLowerArm)] = About(-80, {0, 0, 1});
    const glm::vec3 before = BendOffset(Animated(), IKGoal::LeftHand);
    const glm::vec3 hand = Animated().positions[Bone(HumanoidBone::LeftHand)];
    // The goal is only about 12 cm from the animated hand, so the arm has no reason to leave its
    // bend plane.
    ik.SetIKPosition(IKGoal::LeftHand, hand + glm::vec3(0.05f, -0.05f, 0.1f));
    ik.SetIKPositionWeight(IKGoal::LeftHand, 1.0f);
    ASSERT_TRUE(Solve());
    const glm::vec3 after = BendOffset(world, IKGoal::LeftHand);
    // Comparing unit vectors ignores how far the elbow sticks out. A cosine above 0.8 lets the
    // bend direction turn by up to about 37 degrees but rules out a flip to the other side.
    EXPECT_GT(glm::dot(glm::normalize(after), glm::normalize(before)), 0.8f);
    EXPECT_LT(glm::length(world.positions[Bone(HumanoidBone::LeftHand)] - ik.GetIKPosition(IKGoal::LeftHand)), 0.01f);
}

TEST_F(BipedIKFixture, DraggedGoalMovesTheLimbContinuously) {
    // A foot goal dragged from below the hip out to beyond reach and back up: the knee never jumps, also
    // where the leg passes through straight.
    ik.SetIKPositionWeight(IKGoal::LeftFoot, 1.0f);
    glm::vec3 lastKnee{0.0f};
    for (int i = 0; i <= 200; ++i) {
        const float t = static_cast<float>(i) / 200.0f;
        const float angle = glm::radians(-100.0f + 190.0f * t);  // from behind-down, through forward, to up
        // The reach grows from 0.5 to 1.1 at the middle of the drag and shrinks back to 0.5, so
        // the leg straightens and bends again along the way.
        const float reach = 0.5f + 0.6f * std::sin(3.14159265f * t);
        ik.SetIKPosition(IKGoal::LeftFoot,
                         glm::vec3(-0.09f, 0.94f, 0.0f) + reach * glm::vec3(0.0f, std::sin(angle), std::cos(angle)));
        ASSERT_TRUE(Solve());
        const glm::vec3 knee = world.positions[Bone(HumanoidBone::LeftLowerLeg)];
        // The first step has no previous knee position to compare with.
        if (i > 0) {
            // The goal moves by about 2 cm a step at most, so a knee that flips to the other side
            // would exceed this bound.
            EXPECT_LT(glm::length(knee - lastKnee), 0.05f) << "step " << i;
        }
        lastKnee = knee;
    }
}

TEST_F(BipedIKFixture, EndBoneKeepsItsAnimatedWorldRotation) {
    BendAnimatedLimbs();
    // Taken from the animated pose, since the solve turns the thigh and shin above the foot and
    // the foot has to make up for it.
    const glm::quat footBefore = Animated().rotations[Bone(HumanoidBone::LeftFoot)];
    ik.SetIKPosition(IKGoal::LeftFoot, {-0.09f, 0.4f, 0.3f});
    ik.SetIKPositionWeight(IKGoal::LeftFoot, 1.0f);
    ASSERT_TRUE(Solve());
    // The absolute value accepts q and -q, which are the same rotation; the bound allows about
    // half a degree.
    EXPECT_GT(std::abs(glm::dot(world.rotations[Bone(HumanoidBone::LeftFoot)], footBefore)), 0.99999f);
}

TEST_F(BipedIKFixture, RefusesMissingLimbOnlyWhenWeighted) {
    SkeletonDef legsOnly;
    // The loop binds directly to a member of the temporary, which keeps the whole temporary alive
    // until the loop ends.
    for (const BoneDef& b : MakeStandardHumanoid().bones) {
        // This relies on the bone order: stopping at the spine keeps the legs and leaves out the
        // arms.
        if (b.humanoid == HumanoidBone::Spine) break;  // the standard figure lists legs before the trunk
        legsOnly.bones.push_back(b);
    }
    const Skeleton legs = *Skeleton::Create(legsOnly);
    SkeletonPose p = SkeletonPose::Rest(legs);
    BipedIK goals;
    goals.SetIKPosition(IKGoal::LeftFoot, {-0.09f, 0.3f, 0.2f});
    goals.SetIKPositionWeight(IKGoal::LeftFoot, 1.0f);
    // The arms are missing, but their goals have weight 0, so the job has no need of them and
    // succeeds.
    EXPECT_TRUE((BipedIKSolveJob{.skeleton = &legs, .ik = &goals, .pose = &p, .world = &world}.Run()));
    // A partial weight is enough to make the missing arm a reason to refuse.
    goals.SetIKPositionWeight(IKGoal::LeftHand, 0.5f);
    EXPECT_FALSE((BipedIKSolveJob{.skeleton = &legs, .ik = &goals, .pose = &p, .world = &world}.Run()));
    EXPECT_FALSE((BipedIKSolveJob{.skeleton = &legs, .ik = nullptr, .pose = &p, .world = &world}.Run()));
}

}  // namespace
}  // namespace engine
