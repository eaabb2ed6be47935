/*
 * Tests a controller that wraps another and replaces clips by name while keeping its states,
 * transitions and parameters. Swaps are stored in the wrapper, so the base keeps its clips and an
 * animator playing the wrapper picks up swaps made after it was assigned. Because a wrapper counts
 * as the same controller as its base, switching between them keeps the current state and
 * parameters. Wrapping a wrapper carries the earlier swaps along.
 */
#include <gtest/gtest.h>

#include "TestController.h"
#include "engine/anim/AnimatorOverrideController.h"

namespace engine {
namespace {

using test::kDt;

std::vector<std::string> Names(const std::vector<std::shared_ptr<const Clip>>& clips) {
    std::vector<std::string> names;
    for (const auto& c : clips) names.push_back(c->name);
    return names;
}

class OverrideFixture : public ::testing::Test {
protected:
    Skeleton skeleton = test::MakeHumanoid();
    // Declared before over, whose initializer takes it.
    std::shared_ptr<const AnimatorController> base = test::FighterController();
    std::shared_ptr<AnimatorOverrideController> over = std::make_shared<AnimatorOverrideController>(base);
    std::shared_ptr<Clip> punch = test::TurnClip("Punch_03", 1.5f, false, HumanoidBone::RightUpperArm, 0, 80);
};

TEST_F(OverrideFixture, SwapsByNameAndListsClipsInControllerOrder) {
    EXPECT_EQ(Names(over->GetClips()),
              (std::vector<std::string>{"IdleClip", "WalkClip", "TurnClip", "Attack", "ShowClip"}));
    ASSERT_TRUE(over->SetOverride("Attack", punch));
    EXPECT_EQ(Names(over->GetClips()),
              (std::vector<std::string>{"IdleClip", "WalkClip", "TurnClip", "Punch_03", "ShowClip"}));
    EXPECT_FLOAT_EQ(over->GetClips()[3]->length, 1.5f);
    EXPECT_EQ(over->GetOverride("Attack"), punch);
    EXPECT_EQ(Names(base->GetClips())[3], "Attack");  // the base is untouched

    EXPECT_FALSE(over->SetOverride("NoSuchClip", punch));
    auto broken = std::make_shared<Clip>(Clip{.name = "broken", .length = 0.0f});
    // Idle is a state's name, not a clip's, so this fails on the lookup. The next line uses the
    // real clip name and fails because a clip of zero length is invalid.
    EXPECT_FALSE(over->SetOverride("Idle", broken));
    EXPECT_FALSE(over->SetOverride("IdleClip", broken));
    ASSERT_TRUE(over->SetOverride("Attack", nullptr));  // restores
    EXPECT_EQ(Names(over->GetClips())[3], "Attack");
}

TEST_F(OverrideFixture, AnimatorPlaysTheSwappedClipAndSeesLaterSwaps) {
    Animator animator(skeleton);
    animator.SetController(over);
    over->SetOverride("Attack", punch);  // after assignment, as the game does it
    animator.Play("Attack");
    animator.Update(kDt);
    const AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsTag("Attack"));
    // The length comes from the replacement clip, while the tag above still comes from the state.
    EXPECT_FLOAT_EQ(info.length, 1.5f);
    const auto arm = static_cast<size_t>(skeleton.FindBone(HumanoidBone::RightUpperArm));
    const auto head = static_cast<size_t>(skeleton.FindBone(HumanoidBone::Head));
    // One frame into the 1.5 s clip the arm has turned 80 x (1/32) / 1.5, about 1.7 degrees, clear
    // of the 0.5 limit.
    EXPECT_GT(test::AngleDegrees(animator.GetPose().localRotations[arm]), 0.5f);
    EXPECT_EQ(test::AngleDegrees(animator.GetPose().localRotations[head]), 0.0f);  // the original clip's bone
}

TEST_F(OverrideFixture, SwitchingToAnOverrideOfTheSameControllerKeepsPlaying) {
    Animator animator(skeleton);
    animator.SetController(base);
    animator.Update(kDt);
    animator.SetBool("Walk", true);
    // Eight frames cover the start of the 0.125 s fade and the four frames that finish it, so Walk
    // is the current state before the switch.
    for (int i = 0; i < 8; ++i) animator.Update(kDt);
    ASSERT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    animator.SetController(over);
    // Checked with no update in between, so this is the state kept across the switch and not one
    // entered again.
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    EXPECT_TRUE(animator.GetBool("Walk"));

    // A different controller restarts from its default state and parameter defaults.
    animator.SetController(test::FighterController());
    // Parameters return to their defaults at the assignment itself, while the default state is
    // entered by the next update.
    EXPECT_FALSE(animator.GetBool("Walk"));
    animator.Update(kDt);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(OverrideFixture, OverrideOfAnOverrideKeepsEarlierSwaps) {
    over->SetOverride("Attack", punch);
    auto second = std::make_shared<AnimatorOverrideController>(over);
    // The key is still the base's clip name, and the swap made in the first wrapper shows through
    // beside it.
    second->SetOverride("IdleClip", test::TurnClip("Breathe", 2.0f, true));
    EXPECT_EQ(Names(second->GetClips()),
              (std::vector<std::string>{"Breathe", "WalkClip", "TurnClip", "Punch_03", "ShowClip"}));
    // Base() reaches through both wrappers to the original controller, not to the wrapper it was
    // built from.
    EXPECT_EQ(&second->Base(), base.get());
}

}  // namespace
}  // namespace engine
