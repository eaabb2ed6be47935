/*
 * Tests the pose pipeline below the animator: sampling a clip into a skeleton pose, validating
 * clip data and blending two poses. Sampling and blending are jobs, plain structs filled with
 * pointers and parameters whose Run() returns false when the input cannot be used. Results are
 * read back as angles from the identity, which keeps the expected values simple fractions of the
 * keyed angles.
 */
#include <gtest/gtest.h>

#include "AnimTestUtil.h"
#include "engine/anim/BlendJob.h"
#include "engine/anim/SamplingJob.h"

namespace engine {
namespace {

using test::AboutX;
using test::AngleBetween;

class ClipSampling : public ::testing::Test {
protected:
    Skeleton skeleton = test::MakeHumanoid();
    // Initialized from skeleton, so it must stay declared after it.
    int spine = skeleton.FindBone(HumanoidBone::Spine);
    SkeletonPose pose;

    // Samples into the shared pose, overwriting the previous result. It uses EXPECT because the
    // fatal ASSERT forms cannot be used in a function that returns a value.
    float SpineAngleAt(const Clip& clip, float time) {
        EXPECT_TRUE((SamplingJob{.clip = &clip, .skeleton = &skeleton, .time = time, .output = &pose}.Run()));
        return AngleBetween(glm::quat(1, 0, 0, 0), pose.localRotations[static_cast<size_t>(spine)]);
    }
};

TEST_F(ClipSampling, SlerpsBetweenKeysAndWrapsOrClamps) {
    const auto once = test::TurnClip("once", 2.0f, false);
    const auto looped = test::TurnClip("looped", 2.0f, true);
    struct Case {
        const Clip* clip;
        float time;
        float degrees;
    };
    // Times outside the 2 s clip are clamped when it plays once, so 5 s gives 90 degrees and -1 s
    // gives 0. Looped clips wrap in both directions: 2.5 s becomes 0.5 s (22.5 degrees), and -0.5
    // s becomes 1.5 s (67.5 degrees).
    const Case cases[] = {
        {once.get(), 0.0f, 0.0f},    {once.get(), 1.0f, 45.0f},    {once.get(), 0.5f, 22.5f},
        {once.get(), 2.0f, 90.0f},   {once.get(), 5.0f, 90.0f},    {once.get(), -1.0f, 0.0f},
        {looped.get(), 2.5f, 22.5f}, {looped.get(), -0.5f, 67.5f}, {looped.get(), 1.0f, 45.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SpineAngleAt(*c.clip, c.time), c.degrees, 1e-2f) << c.clip->name << " @ " << c.time;
}

TEST_F(ClipSampling, UntrackedBonesRestAndHipsOffsetLerps) {
    Clip clip{.name = "bob", .length = 1.0f};
    // A track with a single key holds that rotation at whatever time is sampled.
    clip.tracks.push_back({.bone = HumanoidBone::Head, .keys = {{0.0f, AboutX(30.0f)}}});
    // Hips keys are offsets from the rest position, not absolute positions: a quarter of the way
    // to -0.2 lowers the hips by 0.05.
    clip.hipsKeys = {{0.0f, {0, 0, 0}}, {1.0f, {0, -0.2f, 0}}};
    ASSERT_TRUE(clip.Validate());
    ASSERT_TRUE((SamplingJob{.clip = &clip, .skeleton = &skeleton, .time = 0.25f, .output = &pose}.Run()));
    const glm::vec3 rest = skeleton.Bone(0).restPosition;
    EXPECT_NEAR(pose.hipsPosition.y, rest.y - 0.05f, 1e-5f);
    EXPECT_NEAR(
        AngleBetween(pose.localRotations[static_cast<size_t>(skeleton.FindBone(HumanoidBone::Head))], AboutX(30)), 0.0f,
        1e-2f);
    EXPECT_EQ(pose.localRotations[static_cast<size_t>(spine)], glm::quat(1, 0, 0, 0));
}

TEST_F(ClipSampling, SkipsBonesTheSkeletonLacks) {
    Clip clip{.name = "jaw", .length = 1.0f};
    // The standard figure has no jaw. Sampling skips such a track and still succeeds, so one clip
    // can serve skeletons with different bones.
    clip.tracks.push_back({.bone = HumanoidBone::Jaw, .keys = {{0.0f, AboutX(30.0f)}}});
    EXPECT_TRUE((SamplingJob{.clip = &clip, .skeleton = &skeleton, .time = 0.0f, .output = &pose}.Run()));
    EXPECT_FALSE((SamplingJob{.clip = nullptr, .skeleton = &skeleton, .output = &pose}.Run()));
}

TEST(Clip, Validate) {
    using B = HumanoidBone;
    const glm::quat id(1, 0, 0, 0);
    struct Case {
        const char* what;
        Clip clip;
        bool valid;
    };
    // A valid clip has a positive length, keys in ascending time, at least one key in each track
    // and at most one track per real bone; LastBone is an end marker, not a bone. Hips keys follow
    // the same time order.
    const Case cases[] = {
        {"good", {.name = "a", .length = 1, .tracks = {{B::Hips, {{0, id}, {1, id}}}}}, true},
        {"zero length", {.name = "a", .length = 0}, false},
        {"keys descend", {.name = "a", .length = 1, .tracks = {{B::Hips, {{1, id}, {0, id}}}}}, false},
        {"no keys", {.name = "a", .length = 1, .tracks = {{B::Hips, {}}}}, false},
        {"bad bone", {.name = "a", .length = 1, .tracks = {{B::LastBone, {{0, id}}}}}, false},
        {"two tracks one bone",
         {.name = "a", .length = 1, .tracks = {{B::Hips, {{0, id}}}, {B::Hips, {{0, id}}}}},
         false},
        {"hips keys descend", {.name = "a", .length = 1, .hipsKeys = {{1, {}}, {0, {}}}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.clip.Validate(), c.valid) << c.what;
}

TEST(Blend, WeightsRotationsHipsAndMask) {
    SkeletonPose a{.localRotations = {AboutX(0), AboutX(0)}, .hipsPosition = {0, 0, 0}};
    SkeletonPose b{.localRotations = {AboutX(80), AboutX(80)}, .hipsPosition = {0, 1, 0}};
    SkeletonPose out;
    // Weight 0 gives a and weight 1 gives b; at 0.25 the angle is 20 degrees and the hips stand at
    // 0.25.
    for (float w : {0.0f, 0.25f, 0.5f, 1.0f}) {
        ASSERT_TRUE((BlendJob{.a = &a, .b = &b, .weight = w, .output = &out}.Run()));
        EXPECT_NEAR(test::AngleDegrees(out.localRotations[0]), 80.0f * w, 1e-2f);
        EXPECT_NEAR(out.hipsPosition.y, w, 1e-6f);
    }
    // The mask scales the weight per bone, so at full weight bone 0 takes b's 80 degrees and bone
    // 1 keeps a's 0. The hips position is outside the mask and has its own switch.
    const std::vector<float> mask = {1.0f, 0.0f};
    ASSERT_TRUE(
        (BlendJob{.a = &a, .b = &b, .weight = 1.0f, .boneWeights = &mask, .blendHips = false, .output = &out}.Run()));
    EXPECT_NEAR(test::AngleDegrees(out.localRotations[0]), 80.0f, 1e-2f);
    EXPECT_NEAR(test::AngleDegrees(out.localRotations[1]), 0.0f, 1e-2f);
    EXPECT_EQ(out.hipsPosition.y, 0.0f);

    // The shorter arc is taken whatever the sign of the stored quaternion.
    SkeletonPose negated = b;
    // A quaternion and its negation are the same rotation. Without a sign check the blend would go
    // the long way round, and its halfway point would be 140 degrees instead of 40.
    negated.localRotations[0] = -negated.localRotations[0];
    ASSERT_TRUE((BlendJob{.a = &a, .b = &negated, .weight = 0.5f, .output = &out}.Run()));
    EXPECT_NEAR(test::AngleDegrees(out.localRotations[0]), 40.0f, 1e-2f);

    // In place, and size mismatch refused.
    ASSERT_TRUE((BlendJob{.a = &a, .b = &b, .weight = 1.0f, .output = &a}.Run()));
    EXPECT_NEAR(test::AngleDegrees(a.localRotations[1]), 80.0f, 1e-2f);
    // One rotation against two: the job must refuse, since the poses cannot be matched bone by
    // bone.
    SkeletonPose shorter{.localRotations = {AboutX(0)}};
    EXPECT_FALSE((BlendJob{.a = &a, .b = &shorter, .weight = 0.5f, .output = &out}.Run()));
}

}  // namespace
}  // namespace engine
