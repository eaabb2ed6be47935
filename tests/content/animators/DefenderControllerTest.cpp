/*
 * Plays the defender's animator controller on real Animator instances and checks it from outside:
 * its declared parameter, the state its base layer is in, bone positions in world space and the
 * clips' own rotations. The fixture fetches the shared controller for each test, and a test that
 * plays it builds its own Animator, so no playback state leaks between cases. A dance number goes
 * in through SetInteger, takes effect over the following Update calls, and is read back from the
 * layer's current state info.
 */
#include <gtest/gtest.h>

#include <set>

#include "content/animators/DefenderController.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SamplingJob.h"
#include "engine/anim/StandardHumanoid.h"

namespace {

using engine::HumanoidBone;

class DefenderController : public ::testing::Test {
protected:
    // A fatal failure in here makes gtest skip the test body, so the tests can dereference the
    // controller without checking it.
    void SetUp() override {
        std::string error;
        controller = content::DefenderController(&error);
        ASSERT_TRUE(controller) << error;
    }
    // World position of a bone after the animator's last update (model at the origin, facing +z).
    glm::vec3 BonePosition(const engine::Animator& animator, HumanoidBone bone) {
        engine::WorldPose world;
        engine::LocalToWorldJob job{.skeleton = &skeleton, .input = &animator.GetPose(), .output = &world};
        EXPECT_TRUE(job.Run());
        // World positions are ordered by skeleton index, so the humanoid bone has to go through
        // FindBone first.
        return world.positions[static_cast<size_t>(skeleton.FindBone(bone))];
    }

    // Built with the fixture, so it exists before SetUp runs and outlives the animators that test
    // bodies make from it.
    engine::Skeleton skeleton = *engine::Skeleton::Create(engine::MakeStandardHumanoid());
    std::shared_ptr<const engine::AnimatorController> controller;
};

TEST_F(DefenderController, OffersTheWinDanceParameterAndAnIKLayer) {
    // Exactly one parameter is expected; adding another to the controller means extending this
    // test.
    ASSERT_EQ(controller->Parameters().size(), 1u);
    const auto& parameter = controller->Parameters()[0];
    EXPECT_EQ(parameter.name, content::kWinDanceParameter);
    EXPECT_EQ(parameter.type, engine::AnimatorParameterType::Int);
    EXPECT_EQ(parameter.defaultInt, 0);

    ASSERT_GE(controller->LayerCount(), 1);
    const auto& base = controller->GetLayer(0);
    EXPECT_TRUE(base.ikPass);
    EXPECT_EQ(base.states[static_cast<size_t>(base.defaultState)].name, content::kGuardState);
    EXPECT_EQ(controller->FindState(0, content::kVictoryState) >= 0, true);
    // Dances count from 1 because 0, the parameter's default, means no dance.
    for (int dance = 1; dance <= content::kWinDanceCount; ++dance)
        EXPECT_GE(controller->FindState(0, content::WinDanceStateName(dance)), 0) << dance;

    // The cached controller is shared.
    EXPECT_EQ(content::DefenderController(), controller);
}

TEST_F(DefenderController, GuardLoopsWithTheIKPassEveryFrame) {
    engine::Animator animator(skeleton);
    animator.SetController(controller);
    int passes = 0;
    animator.SetIKPass([&](engine::Animator&, int layer) {
        EXPECT_EQ(layer, 0);
        ++passes;
    });
    // 300 steps of 1/60 s are five seconds of guard. One callback per step on layer 0 gives 300,
    // so a skipped frame or a second layer with an IK pass changes the count.
    for (int frame = 0; frame < 300; ++frame) animator.Update(1.0f / 60.0f);
    EXPECT_EQ(passes, 300);
    const auto state = animator.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(state.IsName(content::kGuardState));
    EXPECT_TRUE(state.IsTag("Guard"));
    EXPECT_TRUE(state.loop);
}

TEST_F(DefenderController, GuardIsAFightersGuard) {
    engine::Animator animator(skeleton);
    animator.SetController(controller);
    // A zero step evaluates the pose without advancing time, so the limits below are checked at
    // the guard's first moment and not over its loop.
    animator.Update(0.0f);
    const glm::vec3 chest = BonePosition(animator, HumanoidBone::Chest);
    const glm::vec3 head = BonePosition(animator, HumanoidBone::Head);
    const glm::vec3 hips = BonePosition(animator, HumanoidBone::Hips);
    for (HumanoidBone hand : {HumanoidBone::LeftHand, HumanoidBone::RightHand}) {
        const glm::vec3 p = BonePosition(animator, hand);
        SCOPED_TRACE(std::string(engine::HumanoidBoneName(hand)));
        // Hands up at the chest, tucked in: no strike reaches them before the player can act.
        EXPECT_GT(p.y, chest.y - 0.15f);
        EXPECT_LT(p.y, head.y + 0.15f);
        EXPECT_GT(p.z, chest.z + 0.15f);  // in front of the body (+z)
        EXPECT_LT(std::abs(p.x), 0.3f);   // close to the centre line
    }
    // The lead (left) hand sits a little further forward than the rear one.
    EXPECT_GT(BonePosition(animator, HumanoidBone::LeftHand).z, BonePosition(animator, HumanoidBone::RightHand).z);
    // A bone's position is the joint it starts at: the upper leg gives the hip, the lower leg the
    // knee and the foot the ankle.
    for (auto [upper, lower, foot] :
         {std::tuple{HumanoidBone::LeftUpperLeg, HumanoidBone::LeftLowerLeg, HumanoidBone::LeftFoot},
          std::tuple{HumanoidBone::RightUpperLeg, HumanoidBone::RightLowerLeg, HumanoidBone::RightFoot}}) {
        const glm::vec3 hip = BonePosition(animator, upper);
        const glm::vec3 knee = BonePosition(animator, lower);
        const glm::vec3 ankle = BonePosition(animator, foot);
        EXPECT_GT(knee.z, hip.z + 0.08f);  // knees slightly bent forward
        EXPECT_LT(knee.z, hip.z + 0.25f);
        EXPECT_NEAR(ankle.y, 0.08f, 0.03f);  // the hips drop keeps the feet on the ground
        EXPECT_NEAR(ankle.z, hip.z, 0.06f);  // feet under the hips
    }
    // Bent knees shorten the legs, so the hips have to come down for the ankles to stay near 0.08.
    EXPECT_LT(hips.y, 0.94f);
}

TEST_F(DefenderController, EachWinDanceValueReachesItsOwnDanceThenTheVictoryPose) {
    std::set<std::string> reached;
    for (int dance = 1; dance <= content::kWinDanceCount; ++dance) {
        SCOPED_TRACE(dance);
        engine::Animator animator(skeleton);
        animator.SetController(controller);
        // One step first, so that the dance is entered from a guard that is already playing.
        animator.Update(1.0f / 60.0f);
        ASSERT_TRUE(animator.SetInteger(content::kWinDanceParameter, dance));
        // Half a second is enough to finish the fade into the dance, yet well short of the 2.5 s
        // minimum length, so the dance is still playing when its state is read.
        for (int frame = 0; frame < 30; ++frame) animator.Update(1.0f / 60.0f);
        const auto state = animator.GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(state.IsName(content::WinDanceStateName(dance)));
        EXPECT_TRUE(state.IsTag(content::kWinDanceTag));
        EXPECT_FALSE(state.loop);
        EXPECT_GE(state.length, 2.5f);  // a few seconds each
        EXPECT_LE(state.length, 4.5f);
        reached.insert(std::string(state.name));

        // Played once, it ends in the victory pose and stays there while the parameter is set.
        for (int frame = 0; frame < 60 * 6; ++frame) animator.Update(1.0f / 60.0f);
        // By now 390 frames, 6.5 s, have passed since the parameter was set. The longest dance
        // allowed is 4.5 s, which leaves 2 s for the fade into the victory pose.
        EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName(content::kVictoryState));
        EXPECT_FALSE(animator.IsInTransition(0));

        ASSERT_TRUE(animator.SetInteger(content::kWinDanceParameter, 0));
        for (int frame = 0; frame < 30; ++frame) animator.Update(1.0f / 60.0f);
        EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName(content::kGuardState));
    }
    // The set drops duplicate names, so two values leading to the same state would leave it
    // smaller than the dance count.
    EXPECT_EQ(reached.size(), static_cast<size_t>(content::kWinDanceCount));
}

TEST_F(DefenderController, ZeroAndOutOfRangeValuesKeepTheGuard) {
    // The 10 stays out of range only while kWinDanceCount is below 10; raise it if that many
    // dances are added.
    for (int value : {0, 10, -1}) {
        engine::Animator animator(skeleton);
        animator.SetController(controller);
        animator.SetInteger(content::kWinDanceParameter, value);
        for (int frame = 0; frame < 60; ++frame) animator.Update(1.0f / 60.0f);
        EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName(content::kGuardState)) << value;
    }
}

TEST_F(DefenderController, DancesMoveDifferently) {
    // Sample every dance at a few moments; no two dances may share their motion.
    std::vector<std::vector<glm::quat>> motions;
    for (int dance = 1; dance <= content::kWinDanceCount; ++dance) {
        // The clip is looked up by the state's name, so a dance's clip and state must be named
        // alike.
        const engine::Clip& clip = controller->ClipAt(controller->FindClip(content::WinDanceStateName(dance)));
        std::vector<glm::quat> motion;
        // The three times lie before the 2.5 s minimum length of a dance, so they fall inside the
        // motion and not on a held last pose.
        for (float t : {0.7f, 1.3f, 1.9f}) {
            engine::SkeletonPose pose;
            engine::SamplingJob job{.clip = &clip, .skeleton = &skeleton, .time = t, .output = &pose};
            ASSERT_TRUE(job.Run());
            // Rotations are appended in the same bone and time order for each dance, so index i
            // means the same joint at the same moment in any two lists.
            motion.insert(motion.end(), pose.localRotations.begin(), pose.localRotations.end());
        }
        motions.push_back(std::move(motion));
    }
    for (size_t a = 0; a < motions.size(); ++a)
        for (size_t b = a + 1; b < motions.size(); ++b) {
            // Sums 1 - |dot| over bones and moments; the absolute value is needed because q and -q
            // are the same rotation. A joint turned 30 degrees apart adds 1 - cos(15°), about
            // 0.034, so two such joints already pass the 0.05 limit.
            float difference = 0.0f;
            for (size_t i = 0; i < motions[a].size(); ++i)
                difference += 1.0f - std::abs(glm::dot(motions[a][i], motions[b][i]));
            EXPECT_GT(difference, 0.05f) << "dances " << a + 1 << " and " << b + 1;
        }
}

TEST_F(DefenderController, MissingClipsAreReported) {
    std::string error;
    // With no clips the build must return an empty result and fill in the error text.
    EXPECT_FALSE(content::BuildDefenderController({}, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
