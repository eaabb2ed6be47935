/*
 * Tests the skeleton's data rules and the job that turns local rotations into world positions. A
 * skeleton is created from a list of bones, which is validated first, and bones are then found by
 * humanoid id or by name. The pose tests start from the rest pose, change a rotation or the root
 * and compare joint positions with sums of the body proportions. The job walks from parent to
 * child, so a change high in the hierarchy must show up further down.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "AnimTestUtil.h"
#include "engine/anim/SkeletonPose.h"

namespace engine {
namespace {

using test::MakeHumanoid;

// Pins the numeric values, so that inserting or reordering a bone, which would shift those after
// it, fails here.
TEST(HumanoidBone, NumberingAndNames) {
    EXPECT_EQ(static_cast<int>(HumanoidBone::LeftFoot), 5);
    EXPECT_EQ(static_cast<int>(HumanoidBone::LeftHand), 17);
    EXPECT_EQ(static_cast<int>(HumanoidBone::LeftToes), 19);
    EXPECT_EQ(static_cast<int>(HumanoidBone::LeftThumbIntermediate), 25);
    EXPECT_EQ(static_cast<int>(HumanoidBone::RightThumbProximal), 39);
    EXPECT_EQ(static_cast<int>(HumanoidBone::RightLittleDistal), 53);
    EXPECT_EQ(static_cast<int>(HumanoidBone::UpperChest), 54);
    EXPECT_EQ(kHumanoidBoneCount, 55);
    EXPECT_EQ(HumanoidBoneName(HumanoidBone::LeftLowerArm), "LeftLowerArm");
    EXPECT_EQ(HumanoidBoneName(HumanoidBone::RightLittleDistal), "RightLittleDistal");
    // A value outside the enum gets the end marker's name instead of reading past the name table.
    EXPECT_EQ(HumanoidBoneName(static_cast<HumanoidBone>(99)), "LastBone");
}

TEST(Skeleton, RejectsBadDefinitions) {
    using B = HumanoidBone;
    struct Case {
        const char* what;
        SkeletonDef def;
    };
    // The first bone is the root with parent -1, and each later bone must name a parent with a
    // smaller index. In the third case b sits at index 1 and names parent 2, so it is rejected
    // although that bone exists.
    const Case cases[] = {
        {"empty", {}},
        {"root with parent", {{{.name = "a", .parent = 0}}}},
        {"parent after child", {{{.name = "a"}, {.name = "b", .parent = 2}, {.name = "c", .parent = 0}}}},
        {"second root", {{{.name = "a"}, {.name = "b", .parent = -1}}}},
        {"duplicate name", {{{.name = "a"}, {.name = "a", .parent = 0}}}},
        {"empty name", {{{.name = "a"}, {.name = "", .parent = 0}}}},
        {"duplicate humanoid", {{{.name = "a", .humanoid = B::Hips}, {.name = "b", .humanoid = B::Hips, .parent = 0}}}},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Skeleton::Create(c.def, &error).has_value()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(Skeleton, LooksUpByHumanoidIdAndName) {
    const Skeleton s = MakeHumanoid();
    const int hand = s.FindBone(HumanoidBone::LeftHand);
    // Stops the test here if the bone is missing, since -1 would then be used as an index below.
    ASSERT_GE(hand, 0);
    EXPECT_EQ(s.Bone(hand).name, "LeftHand");
    EXPECT_EQ(s.FindBone("LeftHand"), hand);
    // Absent bones, the end marker and unknown names all answer -1, so callers must check before
    // indexing.
    EXPECT_EQ(s.FindBone(HumanoidBone::Jaw), -1);
    EXPECT_EQ(s.FindBone(HumanoidBone::LastBone), -1);
    EXPECT_EQ(s.FindBone("NoSuchBone"), -1);
    EXPECT_EQ(s.HipsIndex(), 0);
    EXPECT_EQ(s.Bone(s.FindBone(HumanoidBone::LeftLowerArm)).parent, s.FindBone(HumanoidBone::LeftUpperArm));
    // The bones the fight code reads exist on the standard figure.
    for (HumanoidBone b : {HumanoidBone::LeftToes, HumanoidBone::LeftThumbIntermediate, HumanoidBone::RightFoot})
        EXPECT_GE(s.FindBone(b), 0) << HumanoidBoneName(b);
}

TEST(Skeleton, PrefixedNames) {
    // The prefix becomes part of the bone's name, so a lookup by name has to include it.
    const Skeleton s = *Skeleton::Create(MakeStandardHumanoid({}, "DEF."));
    EXPECT_GE(s.FindBone("DEF.LeftFoot"), 0);
}

TEST(LocalToWorld, RestPoseAndRootTransform) {
    const Skeleton s = MakeHumanoid();
    // Default proportions are also what the standard figure is built from, so its fields give the
    // expected positions.
    const HumanoidProportions p;
    SkeletonPose pose = SkeletonPose::Rest(s);
    WorldPose world;
    ASSERT_TRUE((LocalToWorldJob{.skeleton = &s, .input = &pose, .output = &world}.Run()));
    const glm::vec3 foot = world.positions[static_cast<size_t>(s.FindBone(HumanoidBone::LeftFoot))];
    // Left is negative x, and the ankle's height above y = 0 puts the floor at zero.
    EXPECT_NEAR(foot.x, -p.hipHalfWidth, 1e-5f);
    EXPECT_NEAR(foot.y, p.ankleHeight, 1e-5f);

    // Turning the model 90 degrees about y carries -x (left) to +z.
    const RootTransform root{.position = {1, 0, 0},
                             .rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))};
    ASSERT_TRUE((LocalToWorldJob{.skeleton = &s, .input = &pose, .root = root, .output = &world}.Run()));
    const glm::vec3 turned = world.positions[static_cast<size_t>(s.FindBone(HumanoidBone::LeftFoot))];
    // The root rotates first and then translates: the foot's x offset turns into z, leaving x at
    // the root's own 1. The other order would swing the translation round as well.
    EXPECT_NEAR(turned.x, 1.0f, 1e-5f);
    EXPECT_NEAR(turned.z, p.hipHalfWidth, 1e-5f);
}

TEST(LocalToWorld, ParentRotationCarriesChildren) {
    const Skeleton s = MakeHumanoid();
    const HumanoidProportions p;
    SkeletonPose pose = SkeletonPose::Rest(s);
    // Left arm points along -x; turning the upper arm -90 degrees about z points it down.
    pose.localRotations[static_cast<size_t>(s.FindBone(HumanoidBone::LeftUpperArm))] =
        glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    // Lowers the whole figure, so the arm checks compare shoulder and hand with each other and not
    // with fixed heights.
    pose.hipsPosition += glm::vec3(0, -0.1f, 0);
    WorldPose world;
    ASSERT_TRUE((LocalToWorldJob{.skeleton = &s, .input = &pose, .output = &world}.Run()));
    const glm::vec3 shoulder = world.positions[static_cast<size_t>(s.FindBone(HumanoidBone::LeftUpperArm))];
    const glm::vec3 hand = world.positions[static_cast<size_t>(s.FindBone(HumanoidBone::LeftHand))];
    EXPECT_NEAR(hand.x, shoulder.x, 1e-5f);
    // The lower arm keeps its rest rotation relative to the upper arm, so it follows the turn and
    // both lengths add up along one vertical line.
    EXPECT_NEAR(shoulder.y - hand.y, p.upperArm + p.lowerArm, 1e-5f);
    const glm::vec3 hips = world.positions[0];
    // The rest height of the hips is the leg chain from hip to floor; the offset of 0.1 comes off
    // that.
    EXPECT_NEAR(hips.y, p.upperLeg + p.lowerLeg + p.ankleHeight - 0.1f, 1e-5f);
}

TEST(LocalToWorld, RejectsMismatchedPose) {
    const Skeleton s = MakeHumanoid();
    // Default-constructed, so it has no rotations and does not match the skeleton's bone count;
    // the job returns false for it as it does for a null input.
    SkeletonPose pose;
    WorldPose world;
    EXPECT_FALSE((LocalToWorldJob{.skeleton = &s, .input = &pose, .output = &world}.Run()));
    EXPECT_FALSE((LocalToWorldJob{.skeleton = &s, .input = nullptr, .output = &world}.Run()));
}

}  // namespace
}  // namespace engine
