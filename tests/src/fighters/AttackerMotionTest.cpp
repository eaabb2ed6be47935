// The attacker's root motion, fight speed phases, mid-fight timer, end of the attack and balance.
#include <string>

#include "AttackerFixture.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"

namespace attackertest {
namespace {

using Kind = StateEvent::Kind;

/// Brings the attacker into its attack state through the ready phase (as the coordinator does).
class AttackingFixture : public AttackerFixture {
protected:
    // Goes through the ready phase, whose callback starts the fight, and runs until Attack is
    // entered, at most 6 s. A failed ASSERT here leaves this helper alone; the calling test goes
    // on.
    void StartAttack() {
        Build();
        control->ToReadyFightCal([this] { control->ToFight(); });
        ASSERT_TRUE(RunUntil([&] { return Count(Kind::Enter, "Attack") > 0; }, 6.0f));
        attackBegun = engine::Time::GameTime();
    }
    // While the stance fades into Attack, Attack is still the next state, so its time is read from
    // there. The result is a fraction of the clip and has meaning only while Attack plays or fades
    // in.
    float AttackTime() const {
        engine::AnimatorStateInfo info = model->GetAnimator().GetCurrentAnimatorStateInfo(0);
        if (!info.IsTag("Attack")) info = model->GetAnimator().GetNextAnimatorStateInfo(0);
        return info.normalizedTime;
    }
    // Speeds grow with the clip length, so the attack takes the same time at any length: 1.5 s of
    // clip at 1.5 / 15 = 0.1 lasts 15 s, and at 1.5 * 0.5 = 0.75 it lasts 2 s.
    static constexpr float kSlow = kAttackLength / 15.0f;
    static constexpr float kFast = kAttackLength * 0.5f;
    float attackBegun = 0.0f;
};

TEST_F(AttackingFixture, SpeedPhasesFreezeWhileTouchingResumeAndHurryAfterAContact) {
    StartAttack();
    EXPECT_FLOAT_EQ(Anim().GetSpeed(), kSlow);

    control->SetFightSpeed(FightSpeed::InUserTouchBegin);
    EXPECT_FLOAT_EQ(Anim().GetSpeed(), 0.0f);
    Frames(2);
    const float frozen = AttackTime();
    Frames(30);
    EXPECT_FLOAT_EQ(AttackTime(), frozen) << "the attack stands still while the finger is down";

    control->SetFightSpeed(FightSpeed::InUserTouchEnd);
    EXPECT_FLOAT_EQ(Anim().GetSpeed(), kSlow);
    Frames(30);
    EXPECT_GT(AttackTime(), frozen);

    control->SetFightSpeed(FightSpeed::InCollider);
    EXPECT_FLOAT_EQ(Anim().GetSpeed(), kFast);
    // Even from the start of the clip, the exit time is reached in 0.95 * 1.5 / 0.75 = 1.9 s,
    // within the limit. Attack is left only after the fade, so its exit needs a wait of its own.
    ASSERT_TRUE(RunUntil([&] { return Count(Kind::Enter, "IdleBegin") > 0; }, 3.0f));
    ASSERT_TRUE(RunUntil([&] { return Count(Kind::Exit, "Attack") > 0; }, 1.0f));
    EXPECT_FLOAT_EQ(Anim().GetSpeed(), 1.0f) << "normal speed once the attack is over";
    EXPECT_FALSE(control->actionCheck);
}

TEST_F(AttackingFixture, RoleAttackFinishIsReportedOnceWhenTheFollowUpStarts) {
    StartAttack();
    control->SetFightSpeed(FightSpeed::InCollider);
    ASSERT_TRUE(RunUntil([&] { return Count(Kind::Enter, "IdleBegin") > 0; }, 3.0f));
    EXPECT_EQ(control->CurrentStateTag, "IdleBegin");
    // Entering IdleBegin only starts the fade. Attack has not been exited yet, so no report may
    // have come.
    EXPECT_EQ(coordinator->attackFinishCalls, 0) << "reported when the attack has been left";
    ASSERT_TRUE(RunUntil([&] { return coordinator->attackFinishCalls > 0; }, 1.0f));
    EXPECT_EQ(Count(Kind::Exit, "Attack"), 1);
    EXPECT_EQ(CurrentTag(), "IdleBegin");
    ASSERT_TRUE(RunUntil([&] { return Count(Kind::Enter, "Idle") >= 3; }, 2.0f));
    Frames(10);
    EXPECT_EQ(coordinator->attackFinishCalls, 1);
}

TEST_F(AttackingFixture, AnUndecidedAttackHurriesTwelveSecondsAfterItBegan) {
    StartAttack();
    // A condition that never holds turns RunUntil into a plain wait, here ending just short of the
    // 12 s mark.
    RunUntil([] { return false; }, 11.9f);
    EXPECT_FLOAT_EQ(Anim().GetSpeed(), kSlow);
    ASSERT_TRUE(RunUntil([&] { return Anim().GetSpeed() == kFast; }, 0.2f));
    // The tolerance is a little over one frame (about 0.017 s), because both times are read at
    // frame ends.
    EXPECT_NEAR(engine::Time::GameTime() - attackBegun, 12.0f, 0.02f);
    EXPECT_FALSE(control->actionCheck);
    // 12 s at speed 0.1 play 1.2 s of the 1.5 s clip, or 0.8. The exit at 0.95 would come after
    // 14.25 s, so the attack is still on when the timer fires.
    EXPECT_GT(AttackTime(), 0.75f) << "about 80 % of the attack played slowly";
}

TEST_F(AttackingFixture, FrozenTimeCountsAndANewBeginRestartsTheTimer) {
    StartAttack();
    control->SetFightSpeed(FightSpeed::InUserTouchBegin);  // frozen: the attack never ends by itself
    RunUntil([] { return false; }, 6.0f);
    // The second begin comes at 6 s, and the freeze right after it keeps the attack from playing
    // on. A timer that runs out replaces speed 0 by kFast, which is what the checks below look
    // for.
    control->SetFightSpeed(FightSpeed::BeginFight);
    control->SetFightSpeed(FightSpeed::InUserTouchBegin);
    RunUntil([] { return false; }, 7.0f);  // 13 s after the first begin
    EXPECT_FLOAT_EQ(Anim().GetSpeed(), 0.0f) << "the first timer was stopped";
    RunUntil([] { return false; }, 5.1f);  // 12.1 s after the second begin
    EXPECT_FLOAT_EQ(Anim().GetSpeed(), kFast);
    EXPECT_EQ(coordinator->fightBeginCalls, 2) << "each begin schedules the fight-begin call";
}

TEST_F(AttackingFixture, EndFightStopsTheTimer) {
    StartAttack();
    control->SetFightSpeed(FightSpeed::EndFight);
    EXPECT_FLOAT_EQ(Anim().GetSpeed(), 1.0f);
    EXPECT_FALSE(control->actionCheck);
    // Speed 0 makes a late timer visible: had it survived EndFight, it would set kFast within
    // these 12.5 s.
    control->SetFightSpeed(FightSpeed::InUserTouchBegin);
    RunUntil([] { return false; }, 12.5f);
    EXPECT_FLOAT_EQ(Anim().GetSpeed(), 0.0f);
}

TEST_F(AttackingFixture, LosingBalanceEndsTheFightSpeedAndRecomputesTheNextPath) {
    StartAttack();
    // Cleared first, so that finding it true below proves RoleLostBalance set it.
    control->ReCalRotatePos = false;
    control->RoleLostBalance();
    EXPECT_FALSE(control->inBalance);
    EXPECT_TRUE(control->ReCalRotatePos);
    EXPECT_FLOAT_EQ(Anim().GetSpeed(), 1.0f);
    EXPECT_FALSE(control->actionCheck);
    control->RoleClampToStand(true);
    control->RoleRegainBalance();
    EXPECT_TRUE(control->inBalance);
}

TEST_F(AttackerFixture, AnApproachWaitsForBalanceAndEndsWhenTheAttackerIsDying) {
    Build();
    Frames(1);
    int ready = 0;
    control->ToReadyFightCal([&] { ++ready; });
    // The attacker faces -z, so the target lies 0.6 ahead and the approach is AttackWalk, not
    // AttackWalkBack.
    control->roleAttackPos = RootPos() + glm::vec3(0, 0, -0.6f);

    // Off balance: the approach waits.
    HoldIdle();
    control->RoleLostBalance();
    control->ToDoAction();
    Frames(5);
    EXPECT_FALSE(Anim().GetTrigger("AttackWalk"));
    control->RoleRegainBalance();
    // One frame and no more: the trigger has to be read while pending, before the transition into
    // AttackWalk uses it up.
    Frames(1);
    EXPECT_TRUE(Anim().GetTrigger("AttackWalk")) << "back on its feet, it walks";

    // Off balance and dying: the approach ends for good.
    TearDown();
    // The second half runs on a new runtime set up by hand. Build renews the pointers, while
    // events and ready carry over and are cleared below.
    SetUp();
    Build();
    Frames(1);
    control->ToReadyFightCal([&] { ++ready; });
    HoldIdle();
    events.clear();
    ready = 0;
    control->RoleLostBalance();
    control->SetRoleToDeath();
    control->ToDoAction();
    Frames(120);  // later idle decisions start approaches that end the same way
    EXPECT_FALSE(Anim().GetTrigger("AttackWalk"));
    EXPECT_EQ(Count(Kind::Enter, "AttackWalk"), 0);
    EXPECT_EQ(ready, 0);
}

TEST_F(AttackerFixture, TurnsFollowTheWorldConvention) {
    Build();
    Frames(1);
    const glm::quat start = RootRot();
    ExpectFacing(start * glm::vec3(0, 0, 1), {0, 0, -1});
    struct Row {
        const char* tag;
        glm::vec3 facing;
    };
    // Yaw 180 faces -z. A right turn adds 90 and gives 270, which is -x; a left turn gives 90, +x;
    // a half turn gives 360, +z.
    for (Row row : {Row{"TrunRight", {-1, 0, 0}}, Row{"TrunLeft", {1, 0, 0}}, Row{"TrunBack", {0, 0, 1}}}) {
        SCOPED_TRACE(row.tag);
        // Set again for each row, so the turns do not add up.
        control->EndNexeStateRotate = start;
        control->CalActionPosAndRotate(row.tag);
        ExpectFacing(control->EndNexeStateRotate * glm::vec3(0, 0, 1), row.facing);
        EXPECT_EQ(control->BeginNexeStateRotate, RootRot());
    }
}

// One sample of the root's motion. The duration is d = clip length / |speed| - 1.5 * lag, and the
// expected fraction is elapsed / d, held to 0..1. For TrunRight, d = 0.8 - 0.15 = 0.65, and 2.0 /
// 0.65 is past 1, so it stays at 1.
struct MotionRow {
    const char* tag;
    float stateSpeed;
    float lag;
    float elapsed;
    float expectedU;
    bool turns;
};

TEST_F(AttackerFixture, RootMotionInterpolatesOverTheClipLessOneAndAHalfTransitions) {
    Build();
    Frames(60);
    const MotionRow rows[] = {
        {"Walk", 1.0f, 0.1f, 0.425f, 0.5f, true},      // d = 1.0 - 0.15 = 0.85
        {"Walk", 2.0f, 0.0f, 0.25f, 0.5f, true},       // d = 0.5
        {"Walk", -1.0f, 0.0f, 0.5f, 0.5f, true},       // a reversed state plays as long
        {"TrunRight", 1.0f, 0.1f, 2.0f, 1.0f, true},   // done, clamped
        {"7", 1.0f, 0.0f, 0.3f, 0.5f, false},          // digits only: moved, not turned
        {"AttackWalk", 1.0f, 0.8f, 0.1f, 0.0f, true},  // d < 0: stays at the start
    };
    const glm::vec3 begin{0, 0, 1.5f}, end{1, 0, 1.5f};
    const glm::quat beginRot = engine::Euler(0, 180, 0), endRot = engine::Euler(0, 270, 0);
    for (const MotionRow& row : rows) {
        SCOPED_TRACE(row.tag);
        const float now = engine::Time::GameTime();
        model->transform().SetPositionAndRotation(begin, beginRot);
        control->CurrentStateTag = row.tag;
        control->BeginNextStatePos = begin;
        control->EndNextStatePos = end;
        control->BeginNexeStateRotate = beginRot;
        control->EndNexeStateRotate = endRot;
        control->StateTimeLag = row.lag;
        // Dating the start back gives the wanted elapsed time without running frames, so the
        // direct call below is the one thing that moves the root.
        control->CurrentStateTime = now - row.elapsed;
        const engine::AnimatorStateInfo info{.tag = row.tag, .stateIndex = 1, .speed = row.stateSpeed};
        control->actionUpdateCall(info);
        ExpectNear(RootPos(), begin + (end - begin) * row.expectedU, 2e-3f);
        const float turned = glm::degrees(glm::angle(glm::inverse(beginRot) * RootRot()));
        EXPECT_NEAR(turned, row.turns ? 90.0f * row.expectedU : 0.0f, 0.5f);
    }
    // A state without the followed tag, and the unmoved tags, leave the root alone.
    for (const char* tag : {"Walk", "Idle", "IdleBegin", "Attack", ""}) {
        model->transform().SetPosition(begin);
        control->CurrentStateTag = tag;
        const engine::AnimatorStateInfo other{.tag = tag[0] ? "TrunLeft" : "Dance", .stateIndex = 1};
        const engine::AnimatorStateInfo same{.tag = tag, .stateIndex = 1};
        control->actionUpdateCall(other);
        if (std::string(tag) != "Walk") control->actionUpdateCall(same);
        EXPECT_EQ(RootPos(), begin) << tag;
    }
}

TEST_F(AttackerFixture, EndPosesFollowTheIdealPathNotTheActualRoot) {
    Build();
    Frames(1);
    control->EndNextStatePos = {0, 0, 1.5f};
    model->transform().SetPosition({0.02f, 0, 1.49f});  // a little off the path
    control->roleStateID = 3;
    control->CalActionPosAndRotate("Walk");
    ExpectNear(control->BeginNextStatePos, {0.02f, 0, 1.49f});
    // The step is added to the previous end, 0 - 1.15, not to the root, which would give -1.13 in
    // x and 1.49 in z. Small errors of the root thus do not build up along the path.
    ExpectNear(control->EndNextStatePos, {-1.15f, 0, 1.5f});
    control->roleStateID = 7;
    control->CalActionPosAndRotate("Walk");
    ExpectNear(control->EndNextStatePos, {-1.15f, 0, 1.5f});  // other loop steps stand still
    control->roleStateID = 13;
    // Step 13 undoes the 1.15 of step 3, so the path returns to where it began.
    control->CalActionPosAndRotate("Walk");
    ExpectNear(control->EndNextStatePos, {0, 0, 1.5f});
    control->roleAttackPos = {0, 0, 0.8f};
    control->CalActionPosAndRotate("AttackWalkBack");
    // Exact equality fits here: the end is the attack position itself, with no step added.
    EXPECT_EQ(control->EndNextStatePos, control->roleAttackPos);
    EXPECT_EQ(control->EndNexeStateRotate, control->roleAttackRotate);
}

}  // namespace
}  // namespace attackertest
