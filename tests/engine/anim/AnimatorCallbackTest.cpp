/*
 * Steps an Animator one fixed frame at a time and compares the callbacks its behaviours receive
 * with exact expected lists, so a changed order fails as surely as a missing call. The fixture
 * registers a Recorder, and each frame's events are taken from it straight after the update.
 * Cross-fades, zero-length transitions and direct Play calls each give a different enter and exit
 * order, which the tests pin down. The later tests bind a behaviour to one state and let callbacks
 * write back into the running animator.
 */
#include <gtest/gtest.h>

#include "TestController.h"

namespace engine {
namespace {

using test::kDt;
using test::Recorder;
using Events = std::vector<std::string>;

class AnimatorCallbacks : public ::testing::Test {
protected:
    Skeleton skeleton = test::MakeHumanoid();
    Animator animator{skeleton};
    // Borrowed: the unique_ptr is moved into the animator, so this pointer must not be deleted or
    // used after the animator is gone.
    Recorder* recorder = nullptr;

    void SetUp() override {
        animator.SetController(test::FighterController());
        recorder = animator.AddBehaviour(std::make_unique<Recorder>());
    }
    // Taking the events right after the update keeps each list to one frame; a test that ignores
    // the result still clears the earlier events.
    Events Frame() {
        animator.Update(kDt);
        return recorder->Take();
    }
};

TEST_F(AnimatorCallbacks, CrossFadeEntersNewAtStartUpdatesBothAndExitsOldAtEnd) {
    EXPECT_EQ(Frame(), (Events{"enter:Idle"}));
    EXPECT_EQ(Frame(), (Events{"update:Idle"}));
    animator.SetBool("Walk", true);
    EXPECT_EQ(Frame(), (Events{"enter:Walk", "update:Idle"}));  // the 0.125 s fade starts
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(), (Events{"update:Idle", "update:Walk"})) << "fade frame " << i;
    EXPECT_EQ(Frame(), (Events{"exit:Idle", "update:Walk"}));  // 4 x 1/32 s: the fade ends
    EXPECT_EQ(Frame(), (Events{"update:Walk"}));
}

TEST_F(AnimatorCallbacks, InstantTransitionEntersThenExitsInOneUpdate) {
    Frame();
    animator.SetTrigger("Attack");
    EXPECT_EQ(Frame(), (Events{"enter:Attack", "exit:Idle"}));
    EXPECT_EQ(Frame(), (Events{"update:Attack"}));
}

TEST_F(AnimatorCallbacks, PlayExitsCurrentThenEntersTarget) {
    Frame();
    animator.Play("Show");
    EXPECT_EQ(Frame(), (Events{"exit:Idle", "enter:Show"}));
}

TEST_F(AnimatorCallbacks, PlayBeforeTheFirstUpdateSkipsTheDefaultState) {
    animator.SetBool("Walk", true);
    animator.Play("Walk", 0, 0.25f);
    EXPECT_EQ(Frame(), (Events{"enter:Walk"}));
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f + kDt, 1e-6f);
}

TEST_F(AnimatorCallbacks, InfoCarriesTagTestSpeedAndName) {
    Frame();
    animator.SetTrigger("Turn");
    Frame();
    // Unlike the event strings, infos is not emptied between frames, so index 1 counts from the
    // start of the test.
    ASSERT_EQ(recorder->infos.size(), 3u);  // enter:Idle; then enter:Turn, update:Idle
    const AnimatorStateInfo& entered = recorder->infos[1];
    EXPECT_TRUE(entered.IsTag("TrunLeft"));
    EXPECT_FALSE(entered.IsTag("Idle"));
    EXPECT_TRUE(entered.IsName("Turn"));
    EXPECT_FLOAT_EQ(entered.speed, 1.0f);
    EXPECT_FLOAT_EQ(entered.length, 0.5f);
    EXPECT_FALSE(entered.loop);
    EXPECT_EQ(animator.GetBehaviour<Recorder>(), recorder);
}

TEST_F(AnimatorCallbacks, StateBoundBehaviourSeesOnlyItsState) {
    Recorder* walkOnly = animator.AddBehaviour(std::make_unique<Recorder>(), 0, "Walk");
    Frame();
    animator.SetBool("Walk", true);
    // Six frames give one enter, three updates during the fade, one as the fade ends and one after
    // it: five updates in total.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(walkOnly->Take(),
              (Events{"enter:Walk", "update:Walk", "update:Walk", "update:Walk", "update:Walk", "update:Walk"}));
}

// Like the game's relays: behaviours set parameters and the speed from their callbacks.
class Director : public StateBehaviour {
public:
    // Both writes happen while the animator is inside Update, so the animator must accept changes
    // from within a callback.
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int) override {
        if (state.IsTag("TrunLeft")) animator.SetBool("Walk", true);
        if (state.IsTag("Attack")) animator.SetSpeed(0.0f);
    }
};

TEST_F(AnimatorCallbacks, ParametersAndSpeedSetFromCallbacksTakeEffect) {
    animator.AddBehaviour(std::make_unique<Director>());
    Frame();
    animator.SetTrigger("Turn");
    Events all;
    for (int i = 0; i < 40; ++i)
        for (std::string& e : Frame()) all.push_back(std::move(e));
    // Walk was set on entering the turn, so the turn ends in Walk rather than Idle.
    EXPECT_NE(std::find(all.begin(), all.end(), "enter:Walk"), all.end());
    // The first Idle entry was taken by the earlier Frame() call, so finding one here would mean
    // the turn had gone back to Idle.
    EXPECT_EQ(std::find(all.begin(), all.end(), "enter:Idle"), all.end());

    // Walk is cleared as well, since Idle would otherwise leave for Walk before Attack is
    // requested.
    animator.Play("Idle");
    animator.SetBool("Walk", false);
    animator.SetSpeed(1.0f);
    Frame();
    animator.SetTrigger("Attack");
    Frame();
    // Read after the entering frame, because the speed becomes zero during that update; the ten
    // frames that follow must add nothing.
    const float t = animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, t);  // frozen by the Attack enter
    EXPECT_FLOAT_EQ(animator.GetSpeed(), 0.0f);
}

}  // namespace
}  // namespace engine
