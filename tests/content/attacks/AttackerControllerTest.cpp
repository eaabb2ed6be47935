// The attacker's animator controller: its parameters, tags and the transitions the action sequencer
// relies on, driven through a real Animator.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/attacks/AttackCatalogue.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/anim/SkeletonPose.h"

namespace {

using content::AttackCatalogue;

const AttackCatalogue& Catalogue() {
    static std::shared_ptr<const AttackCatalogue> cat = AttackCatalogue::Load().Value();
    return *cat;
}

class AttackerAnimator : public ::testing::Test {
protected:
    engine::Animator animator{Catalogue().Skeleton()};
    void SetUp() override {
        animator.SetController(Catalogue().Controller());
        animator.Update(0.0f);
    }
    std::string Tag() { return std::string(animator.GetCurrentAnimatorStateInfo(0).tag); }
    std::string NextOrCurrentTag() {
        const auto next = animator.GetNextAnimatorStateInfo(0);
        return next.stateIndex >= 0 ? std::string(next.tag) : Tag();
    }
    // Steps until no cross-fade runs (requests made during one wait for its end).
    void Settle() {
        for (int i = 0; i < 100 && animator.IsInTransition(0); ++i) animator.Update(0.02f);
    }
    // Steps at 50 Hz until the state entered (or being faded to) has `tag`; the seconds it took, or -1.
    float RunUntil(const std::string& tag, float limit = 5.0f) {
        for (float t = 0.0f; t <= limit; t += 0.02f) {
            if (NextOrCurrentTag() == tag) return t;
            animator.Update(0.02f);
        }
        return -1.0f;
    }
};

TEST_F(AttackerAnimator, HasTheParametersTheSequencerSets) {
    const auto& params = Catalogue().Controller()->Parameters();
    auto type = [&](const std::string& name) {
        for (const auto& p : params)
            if (p.name == name) return int(p.type);
        return -1;
    };
    EXPECT_EQ(type("Show"), int(engine::AnimatorParameterType::Int));
    EXPECT_EQ(type("Walk"), int(engine::AnimatorParameterType::Bool));
    for (const char* trigger : {"TrunLeft90", "TrunRight90", "Trun180", "AttackIdle", "AttackIdleDun",
                                "AttackIdleLower", "Attack", "AttackWalk", "AttackWalkBack"})
        EXPECT_EQ(type(trigger), int(engine::AnimatorParameterType::Trigger)) << trigger;
    EXPECT_EQ(animator.GetInteger("Show"), -1);
    EXPECT_EQ(Tag(), "Idle");
}

TEST_F(AttackerAnimator, EveryStateIsTaggedWithItsClipsName) {
    const auto& controller = *Catalogue().Controller();
    const auto& layer = controller.GetLayer(0);
    std::set<std::string> tags, clipNames;
    for (const auto& state : layer.states) {
        ASSERT_GE(state.clip, 0) << state.name;
        EXPECT_EQ(state.tag, controller.ClipAt(state.clip).name) << state.name;
        tags.insert(state.tag);
    }
    for (const auto& clip : controller.GetClips()) EXPECT_TRUE(clipNames.insert(clip->name).second) << clip->name;
    for (const char* tag : {"Idle",
                            "Walk",
                            "TrunLeft",
                            "TrunRight",
                            "TrunBack",
                            "AttackIdle",
                            "AttackIdleDun",
                            "AttackIdleLower",
                            "Attack",
                            "IdleBegin",
                            "AttackWalk",
                            "AttackWalkBack",
                            "0",
                            "1",
                            "2",
                            "3",
                            "4",
                            "5",
                            "6",
                            "7",
                            "8",
                            "9"})
        EXPECT_TRUE(tags.count(tag)) << tag;
    for (const auto& clip : controller.GetClips()) {
        if (clip->name != "Idle" && clip->name != "Walk" && clip->name.rfind("Attack", 0) != 0) {
            EXPECT_FALSE(clip->loop) << clip->name;
        }
    }
}

TEST_F(AttackerAnimator, ShowMovesReturnToIdle) {
    for (int show : {0, 9}) {
        animator.SetInteger("Show", show);
        EXPECT_GE(RunUntil(std::to_string(show), 0.2f), 0.0f);
        animator.SetInteger("Show", -1);  // the sequencer clears it when the show state is entered
        EXPECT_GT(RunUntil("Idle"), 1.0f);
        Settle();
    }
}

TEST_F(AttackerAnimator, APacingLoopWalksWholeCyclesBetweenTurns) {
    const float walkLength = Catalogue().Controller()->ClipAt(Catalogue().Controller()->FindClip("Walk")).length;
    animator.SetTrigger("TrunRight90");
    EXPECT_GE(RunUntil("TrunRight", 0.1f), 0.0f);
    animator.SetBool("Walk", true);
    EXPECT_GE(RunUntil("Walk"), 0.0f);
    animator.Update(0.02f);
    animator.SetTrigger("Trun180");  // set as the walk is entered: the turn waits for the cycle's end
    const float walked = RunUntil("TrunBack");
    EXPECT_NEAR(walked, walkLength, 0.05f);
    EXPECT_GE(RunUntil("Walk"), 0.0f);
    animator.Update(0.02f);
    animator.SetBool("Walk", false);
    animator.SetTrigger("TrunRight90");
    const float back = RunUntil("TrunRight");
    EXPECT_NEAR(back, walkLength, 0.05f) << "the walk back finishes its cycle before turning";
    EXPECT_GE(RunUntil("Idle"), 0.0f);
}

TEST_F(AttackerAnimator, WalkTogglesWithTheBoolAndTurnsLeftFromIdle) {
    animator.SetBool("Walk", true);
    EXPECT_GE(RunUntil("Walk", 0.1f), 0.0f);
    animator.SetBool("Walk", false);
    EXPECT_GE(RunUntil("Idle"), 0.0f);
    animator.Update(0.3f);
    animator.SetTrigger("TrunLeft90");
    EXPECT_GE(RunUntil("TrunLeft", 0.1f), 0.0f);
    EXPECT_GE(RunUntil("Idle"), 0.0f);
}

TEST_F(AttackerAnimator, ApproachReadyStanceAttackAndRecovery) {
    struct Case {
        const char* walk;
        const char* ready;
    };
    for (const Case c : {Case{"AttackWalk", "AttackIdleDun"}, Case{"AttackWalkBack", "AttackIdleLower"},
                         Case{nullptr, "AttackIdle"}}) {
        SCOPED_TRACE(c.ready);
        if (c.walk) {
            animator.SetTrigger(c.walk);
            EXPECT_GE(RunUntil(c.walk, 0.1f), 0.0f);
            animator.Update(2.0f);  // the approach walk keeps playing until the attacker is ready
            EXPECT_EQ(NextOrCurrentTag(), c.walk);
        }
        animator.SetTrigger(c.ready);
        if (!c.walk) {
            EXPECT_GE(RunUntil(std::string(c.ready) + "Raise", 0.1f), 0.0f) << "from idle through the raise";
        }
        EXPECT_GE(RunUntil(c.ready, 1.0f), 0.0f);
        animator.SetTrigger("Attack");
        EXPECT_GT(RunUntil("Attack"), 0.3f) << "the ready stance shows for a moment";
        EXPECT_GE(RunUntil("IdleBegin"), 0.0f);
        EXPECT_GE(RunUntil("Idle"), 0.0f);
        Settle();
    }
}

// How far forward (root frame, toward the defender) the attacker's fists stand in the current pose.
float FistsForward(const engine::Animator& animator) {
    const engine::Skeleton& sk = Catalogue().Skeleton();
    engine::WorldPose world;
    EXPECT_TRUE(
        (engine::LocalToWorldJob{.skeleton = &sk, .input = &animator.GetPose(), .root = {}, .output = &world}.Run()));
    float forward = -1e9f;
    for (engine::HumanoidBone b : {engine::HumanoidBone::LeftHand, engine::HumanoidBone::RightHand})
        forward = std::max(forward, world.positions[size_t(sk.FindBone(b))].z);
    return forward;
}

// An attacker standing at its attack position goes from idle to its ready stance after a show move, and
// its contacts count from then on: the fists must not swing out toward the defender's guard on the way
// (a cross-fade from hanging arms to the guard does, by about a quarter metre).
TEST_F(AttackerAnimator, FromIdleTheFistsRiseAlongTheBodyIntoTheReadyStance) {
    for (const char* ready : {"AttackIdle", "AttackIdleDun", "AttackIdleLower"}) {
        SCOPED_TRACE(ready);
        engine::Animator animator{Catalogue().Skeleton()};
        animator.SetController(Catalogue().Controller());
        animator.Update(0.0f);
        animator.Update(0.5f);
        const float idle = FistsForward(animator);
        animator.SetTrigger(ready);
        float most = idle;
        for (float t = 0.0f; t < 2.0f; t += 0.02f) {
            animator.Update(0.02f);
            most = std::max(most, FistsForward(animator));
        }
        EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).tag, ready);
        const float stance = FistsForward(animator);
        EXPECT_LE(most, std::max(idle, stance) + 0.03f) << "idle " << idle << ", stance " << stance;
    }
}

// The ready check may come in a show move's last moments (its cross-fade back to idle): by then the
// fists are back in idle.
TEST_F(AttackerAnimator, ShowMovesAreBackInIdleBeforeTheirLastFifth) {
    animator.Update(0.5f);
    const float idle = FistsForward(animator);
    const auto& controller = *Catalogue().Controller();
    for (int show = 0; show < 10; ++show) {
        SCOPED_TRACE(show);
        const float length = controller.ClipAt(controller.FindClip(std::to_string(show))).length;
        animator.SetInteger("Show", show);
        ASSERT_GE(RunUntil(std::to_string(show), 0.2f), 0.0f);
        animator.SetInteger("Show", -1);
        Settle();
        while (animator.GetCurrentAnimatorStateInfo(0).normalizedTime < 0.82f) animator.Update(0.02f);
        for (float t = 0.0f; t < 0.15f * length; t += 0.02f) {
            EXPECT_LE(FistsForward(animator), idle + 0.02f)
                << "at " << animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
            animator.Update(0.02f);
        }
        EXPECT_GE(RunUntil("Idle"), 0.0f);
        Settle();
    }
}

TEST_F(AttackerAnimator, TheOverridePlaysTheLevelsAttackInTheAttackState) {
    auto over = std::make_shared<engine::AnimatorOverrideController>(Catalogue().Controller());
    const ActionClip& attack = Catalogue().Table(3)[0];
    ASSERT_TRUE(over->SetOverride("Attack", attack.clip));
    animator.SetController(over);
    animator.SetTrigger("AttackIdle");
    animator.SetTrigger("Attack");
    EXPECT_GE(RunUntil("Attack"), 0.0f);
    animator.Update(0.3f);
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).length, attack.clip->length);
}

TEST(AttackerClips, WalkSpeedsFitTheRootMotion) {
    const auto& controller = *Catalogue().Controller();
    auto length = [&](const char* name) { return controller.ClipAt(controller.FindClip(name)).length; };
    // A pacing walk moves 1.15 units over the clip less 1.5 turn cross-fades (0.12 s each).
    const float pacing = 1.15f / (length("Walk") - 1.5f * 0.12f);
    EXPECT_GT(pacing, 0.9f);
    EXPECT_LT(pacing, 1.6f);
    // The approach covers each attack's moveFrontLength over about one approach-walk cycle.
    float sum = 0.0f;
    int n = 0;
    for (const auto& table : Catalogue().Tables())
        for (const ActionClip& a : table) sum += a.moveFrontLength, ++n;
    const float approach = sum / float(n) / length("AttackWalk");
    EXPECT_GT(approach, 0.4f);
    EXPECT_LT(approach, 1.4f);
}

}  // namespace
