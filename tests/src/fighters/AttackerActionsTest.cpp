// The attacker's sequencing: wiring, the idle decision, the state table, the pacing loops, the approach,
// the ready stance and the attack.
#include <string>
#include <vector>

#include "AttackerFixture.h"
#include "util/Tools.h"

namespace attackertest {
namespace {

using Kind = StateEvent::Kind;

TEST_F(AttackerFixture, RegRoleAnimatorPlaysTheLevelAttackAndTimesEveryClipInControllerOrder) {
    Build();
    EXPECT_EQ(control->showClip.clip->name, "PunchMid") << "entry 1 of the type-3 table";
    EXPECT_EQ(control->roleControl, coordinator);
    EXPECT_EQ(control->roleShowTrans, &model->transform());
    ASSERT_TRUE(control->animatorOverrideController);
    EXPECT_EQ(Anim().GetController(), control->animatorOverrideController);
    EXPECT_EQ(control->animatorOverrideController->GetOverride("Attack")->name, "PunchMid");

    const auto& times = control->actionTakeTime;
    // The order is part of the contract: entries are read by index, so the list must follow the
    // controller and not be sorted or merged by name.
    ASSERT_EQ(times.size(), 22u);
    EXPECT_EQ(times[0].first, "Idle");
    EXPECT_EQ(times[1].first, "Walk");
    EXPECT_EQ(times[10].first, "Attack") << "the overridden clip keeps its slot and is keyed \"Attack\"";
    EXPECT_FLOAT_EQ(times[10].second, kAttackLength);
    EXPECT_EQ(times[12].first, "0");

    // Both states carry the same stateIndex, so only the tag can make the difference between a
    // known answer and the empty one.
    engine::AnimatorStateInfo attackState{.tag = "Attack", .stateIndex = 3};
    EXPECT_EQ(control->GetActionTag(attackState), "Attack");
    engine::AnimatorStateInfo unknown{.tag = "Dance", .stateIndex = 3};
    EXPECT_EQ(control->GetActionTag(unknown), "");
}

TEST_F(AttackerFixture, AttackTypesOutsideTheCatalogueUseTheTipAttack) {
    Build({.clipType = -1, .clipID = 0});
    EXPECT_EQ(control->showClip.clip->name, "PunchMidOther");
    EXPECT_EQ(control->showClip.actionReady, ActionReady::ReadyLower);
}

// Wiring stops before the animator is taken, so the animator, the override controller and the clip
// times are all left unset together and not half filled.
TEST_F(AttackerFixture, AnActionIdOutsideTheTableLeavesTheAttackerUnwired) {
    Build({.clipID = 5});
    EXPECT_EQ(control->roleAnimator, nullptr);
    EXPECT_FALSE(control->animatorOverrideController);
    EXPECT_TRUE(control->actionTakeTime.empty());
}

// Repeats the scene start with twelve seeds, because a single seed could give a show move by luck.
TEST_F(AttackerFixture, TheFirstIdleDecisionIsAShowMoveWhateverTheDraw) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // The fixture is torn down and set up by hand so each seed gets a new scene. The seed is
        // set after that and before Build, so every draw made while building already uses it.
        TearDown();
        SetUp();
        Tools::SetRandomSeed(seed);
        events.clear();
        Build();
        // The default idle state is entered in the first frame; its decision starts a show at once.
        Frames(1);
        EXPECT_FALSE(control->inFirstTime);
        // An assertion, since the two entries are indexed right below.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[0].tag, "Idle");
        EXPECT_TRUE(IsShowTag(events[1].tag)) << "a show state follows idling, got " << events[1].tag;
        EXPECT_EQ(Anim().GetInteger("Show"), -1) << "the show state clears the request";
    }
}

TEST_F(AttackerFixture, LaterIdleDecisionsMixShowMovesAndPacingLoops) {
    Build();
    Frames(1);
    int shows = 0, loops = 0;
    for (int i = 0; i < 60; ++i) {
        // Clears the loop id left by the previous round, which would otherwise be counted again as
        // a new loop.
        control->roleStateID = 0;
        HoldIdle();
        control->ToDoAction();
        if (Anim().GetInteger("Show") >= 0) ++shows;
        if (control->roleStateID == 5 || control->roleStateID == 15) ++loops;
    }
    // The bounds are far below the expected counts on purpose: they show that each outcome occurs
    // without fixing its exact share.
    EXPECT_GT(shows, 10);
    EXPECT_GT(loops, 5);
    EXPECT_LT(shows + loops, 60) << "some decisions wait and decide again later";
}

// Ids 5 and 15 are the first steps of the right and left loop. Both begin with a turn on the spot,
// so "Walk" has to be off until that turn is entered.
TEST_F(AttackerFixture, ChangeRoleToWalkTurnsRightOrLeft) {
    Build();
    Frames(1);
    int right = 0, left = 0;
    for (int i = 0; i < 40; ++i) {
        HoldIdle();
        control->ChangeRoleToWalk();
        if (control->roleStateID == 5) {
            ++right;
            EXPECT_TRUE(Anim().GetTrigger("TrunRight90"));
        } else {
            ASSERT_EQ(control->roleStateID, 15);
            ++left;
            EXPECT_TRUE(Anim().GetTrigger("TrunLeft90"));
        }
        EXPECT_FALSE(Anim().GetBool("Walk"));
    }
    EXPECT_GT(right, 0);
    EXPECT_GT(left, 0);
}

// One step of the state table: the loop id and the tag of the state being entered, then what must
// have changed. Ids count down, 5 to 1 for the right loop and 15 to 11 for the left, so the same
// tag means different things at different ids.
struct NextActionRow {
    int stateBefore;
    const char* tag;
    int stateAfter;
    const char* trigger;  // set by the step, or null
    int walk;             // -1 untouched, else the "Walk" value
};

TEST_F(AttackerFixture, EnteringAStateRequestsTheNextStepOfItsLoop) {
    Build();
    Frames(1);
    // Followed through, the right loop reads: TrunRight at 5 gives 4 and walks, Walk at 4 gives 3
    // and asks for the half turn, TrunBack at 3 gives 2 and walks again, Walk at 2 gives 1 and
    // asks for the closing turn, and TrunRight at 1 stops. Id 0 means no loop, so walking or
    // turning then changes nothing. The approach, the empty tag and show tags drop any loop to 0,
    // while the ready stances keep the id and ask for the attack.
    const NextActionRow rows[] = {
        {0, "Walk", 0, nullptr, -1},
        {0, "TrunRight", 0, nullptr, -1},
        {0, "TrunLeft", 0, nullptr, -1},
        {5, "TrunRight", 4, nullptr, 1},
        {1, "TrunRight", 1, nullptr, 0},
        {15, "TrunLeft", 14, nullptr, 1},
        {11, "TrunLeft", 11, nullptr, 0},
        {4, "Walk", 3, "Trun180", 1},
        {14, "Walk", 13, "Trun180", 1},
        {2, "Walk", 1, "TrunRight90", 0},
        {12, "Walk", 11, "TrunLeft90", 0},
        {3, "TrunBack", 2, nullptr, 1},
        {13, "TrunBack", 12, nullptr, 1},
        {7, "AttackWalk", 0, nullptr, -1},
        {7, "AttackWalkBack", 0, nullptr, 0},
        {7, "", 0, nullptr, 0},
        {7, "4", 0, nullptr, 0},
        {3, "AttackIdle", 3, "Attack", -1},
        {3, "AttackIdleDun", 3, "Attack", -1},
        {3, "AttackIdleLower", 3, "Attack", -1},
        {3, "IdleBegin", 3, nullptr, -1},
    };
    for (const NextActionRow& row : rows) {
        SCOPED_TRACE(std::string(row.tag) + " from " + std::to_string(row.stateBefore));
        HoldIdle();
        Anim().SetInteger("Show", 4);
        const bool sentinel = row.walk == 0;  // a value the step must change when it sets "Walk"
        Anim().SetBool("Walk", sentinel);
        control->roleStateID = row.stateBefore;
        control->SetNextAction(row.tag);
        EXPECT_EQ(control->roleStateID, row.stateAfter);
        // All four triggers are checked on each row, so one fired in addition to the wanted one
        // fails as well.
        for (const char* t : {"TrunLeft90", "TrunRight90", "Trun180", "Attack"})
            EXPECT_EQ(Anim().GetTrigger(t), row.trigger && std::string(row.trigger) == t) << t;
        if (row.walk >= 0)
            EXPECT_EQ(Anim().GetBool("Walk"), row.walk == 1);
        else
            EXPECT_EQ(Anim().GetBool("Walk"), sentinel) << "\"Walk\" untouched";
    }
}

// What a named action must do to the animator: at most one trigger, and "Walk" set, cleared or
// left alone.
struct ShowRow {
    const char* action;
    const char* trigger;
    int walk;  // -1 untouched
};

TEST_F(AttackerFixture, ShowRoleActionSetsTheParametersOfEachAction) {
    Build();
    Frames(1);
    const ShowRow rows[] = {
        {"TrunLeft", "TrunLeft90", 0},
        {"TrunRight", "TrunRight90", 0},
        {"TrunBack", "Trun180", 1},
        {"Walk", nullptr, 1},
        {"Idle", nullptr, 0},
        {"Attack", "Attack", -1},
        {"AttackWalk", "AttackWalk", -1},
        {"AttackWalkBack", "AttackWalkBack", -1},
        {"AttackIdle", "AttackIdle", -1},
        {"AttackIdleDun", "AttackIdleDun", -1},
        {"AttackIdleLower", "AttackIdleLower", -1},
        {"Dance", nullptr, -1},
    };
    const char* triggers[] = {"TrunLeft90",     "TrunRight90", "Trun180",       "Attack",         "AttackWalk",
                              "AttackWalkBack", "AttackIdle",  "AttackIdleDun", "AttackIdleLower"};
    for (const ShowRow& row : rows) {
        SCOPED_TRACE(row.action);
        // Runs each action from both values of "Walk"; from one value alone, "untouched" could not
        // be told from being set to that same value.
        for (int walkBefore = 0; walkBefore < 2; ++walkBefore) {
            HoldIdle();
            Anim().SetInteger("Show", 3);
            Anim().SetBool("Walk", walkBefore == 1);
            control->ShowRoleAction(row.action);
            // Every named action cancels a pending show request, even the unknown "Dance", which
            // does nothing else.
            EXPECT_EQ(Anim().GetInteger("Show"), -1);
            for (const char* t : triggers)
                EXPECT_EQ(Anim().GetTrigger(t), row.trigger && std::string(row.trigger) == t) << t;
            EXPECT_EQ(Anim().GetBool("Walk"), row.walk < 0 ? walkBefore == 1 : row.walk == 1);
        }
    }
    HoldIdle();
    // An empty name asks for a random show move, so the request ends up between 0 and 9 and is not
    // cleared to -1.
    control->ShowRoleAction("");
    EXPECT_GE(Anim().GetInteger("Show"), 0);
    EXPECT_LE(Anim().GetInteger("Show"), 9);
}

// The loop to wait for and the side it goes to. Facing -z, the attacker has its right at -x, which
// is why the right loop has the negative side.
struct LoopRow {
    int firstStateID;
    const char* turn;
    float side;  // x of the far end of the loop, relative to the start
};

// Follows a whole loop through the real state machine, checking position and facing at the moment
// each state is left, where any drift from the clips would show.
TEST_F(AttackerFixture, PacingLoopsWalkTheirLengthTurnAndComeBackFacingTheDefender) {
    Build();
    for (const LoopRow& row : {LoopRow{5, "TrunRight", -1.15f}, LoopRow{15, "TrunLeft", 1.15f}}) {
        SCOPED_TRACE(row.turn);
        // Let the idle decisions run (seeded) until they start this loop.
        ASSERT_TRUE(RunUntil([&] { return control->roleStateID == row.firstStateID; }, 60.0f));
        // Positions are measured from here and not from the scene start, because the second loop
        // begins wherever the first one ended.
        const glm::vec3 start = RootPos();
        ExpectFacing(RootForward(), {0, 0, -1});
        // Events before this index belong to earlier decisions and must not be counted into the
        // loop.
        const std::size_t from = events.size();
        // The pointers lead into events, so the lists that get dereferenced are gathered only
        // after the run has finished and no more events are being added.
        auto exits = [&](const std::string& tag) {
            std::vector<const StateEvent*> found;
            for (std::size_t i = from; i < events.size(); ++i)
                if (events[i].kind == Kind::Exit && events[i].tag == tag) found.push_back(&events[i]);
            return found;
        };
        // Turn, walk, turn back, walk back, turn: done when the second turn of the loop's side is left.
        ASSERT_TRUE(RunUntil([&] { return exits(row.turn).size() == 2; }, 10.0f));
        const auto walks = exits("Walk");
        ASSERT_EQ(walks.size(), 2u);
        ASSERT_EQ(exits("TrunBack").size(), 1u);

        ExpectNear(walks[0]->pos, start + glm::vec3(row.side, 0, 0));
        // Rotating the z axis by the recorded rotation gives the direction the attacker faced when
        // the walk ended.
        ExpectFacing(walks[0]->rot * glm::vec3(0, 0, 1), glm::vec3(row.side, 0, 0));
        // The second walk must undo the first exactly, or the attacker would wander off a little
        // with every loop.
        ExpectNear(walks[1]->pos, start);
        ExpectFacing(walks[1]->rot * glm::vec3(0, 0, 1), glm::vec3(-row.side, 0, 0));
        const StateEvent* last = exits(row.turn).back();
        ExpectNear(last->pos, start);
        ExpectFacing(last->rot * glm::vec3(0, 0, 1), glm::vec3(0, 0, -1));
        // Four steps down from the start: 5 ends at 1 and 15 ends at 11.
        EXPECT_EQ(Last(Kind::Enter, row.turn)->roleStateID, row.firstStateID - 4) << "the loop's last step";
        EXPECT_GT(Last(Kind::Enter, "Idle")->time, Last(Kind::Enter, row.turn)->time) << "the loop ends idling";
    }
}

// A positive front length lies toward the defender along -z, so the 0.5 and 0.1 add up to a step
// of 0.6 forward.
TEST_F(AttackerFixture, AfterTheReadyCallTheAttackerWalksToItsAttackPositionAndReportsOnce) {
    Build();
    int ready = 0;
    control->ToReadyFightCal([&] { ++ready; });
    const glm::vec3 start = RootPos();
    const glm::quat facing = RootRot();
    ASSERT_TRUE(RunUntil([&] { return ready > 0; }, 5.0f));
    const glm::vec3 attackPos = start + glm::vec3(0, 0, -0.6f);  // moveFrontLength 0.5 + moveLengthIndex 0.1
    ExpectNear(control->roleAttackPos, attackPos);
    // The tolerance is far tighter than one frame of walking, so the root must be put exactly on
    // the attack position and not merely stop near it.
    ExpectNear(RootPos(), control->roleAttackPos, 1e-6f);
    ExpectSameRotation(RootRot(), control->roleAttackRotate);
    ExpectSameRotation(control->roleAttackRotate, facing);
    EXPECT_EQ(Count(Kind::Enter, "AttackWalk"), 1);
    EXPECT_EQ(Count(Kind::Enter, "AttackWalkBack"), 0);
    // Entering the approach drops any pacing loop, so no leftover step can turn the attacker
    // afterwards.
    EXPECT_EQ(control->roleStateID, 0);
    // Keeps running well past the report to catch a callback that is not cleared after its first
    // call.
    Frames(120);
    EXPECT_EQ(ready, 1) << "one report per approach";
    EXPECT_EQ(Count(Kind::Enter, "AttackWalk"), 1);
}

TEST_F(AttackerFixture, AnAttackPositionBehindTheAttackerIsApproachedWalkingBack) {
    Build({.moveFrontLength = -0.6f, .moveLengthIndex = 0.0f});
    int ready = 0;
    control->ToReadyFightCal([&] { ++ready; });
    ASSERT_TRUE(RunUntil([&] { return ready > 0; }, 5.0f));
    EXPECT_EQ(Count(Kind::Enter, "AttackWalkBack"), 1);
    EXPECT_EQ(Count(Kind::Enter, "AttackWalk"), 0);
    // The attacker starts at z = 1.5 and a front length of -0.6 moves it away from the defender,
    // to 2.1.
    ExpectNear(RootPos(), glm::vec3(0, 0, 2.1f), 1e-6f);
}

// With both lengths zero there is nowhere to walk, so the report has to wait for one show move and
// the return to idling, not for an arrival.
TEST_F(AttackerFixture, AnAttackerStandingInPlaceMakesOneShowMoveThenReportsReady) {
    Build({.moveFrontLength = 0.0f, .moveLengthIndex = 0.0f});
    int ready = 0;
    float readyAt = 0.0f;
    control->ToReadyFightCal([&] {
        ++ready;
        readyAt = engine::Time::GameTime();
    });
    ASSERT_TRUE(RunUntil([&] { return ready > 0; }, 5.0f));
    int shows = 0;
    float showAt = 0.0f;
    for (const StateEvent& e : events) {
        if (e.kind != Kind::Enter || !IsShowTag(e.tag)) continue;
        ++shows;
        showAt = e.time;
    }
    EXPECT_EQ(shows, 1) << "the approach's show move; the ready call put the scene-start decision aside";
    EXPECT_GE(showAt - events.front().time, 0.3f) << "requested 0.3 s after idling began";
    // Two frames of slack cover the frame in which the wait runs out and the one in which the
    // animator enters the requested state.
    EXPECT_LT(showAt - events.front().time, 0.3f + 2 * kFrame);
    EXPECT_EQ(Count(Kind::Enter, "AttackWalk") + Count(Kind::Enter, "AttackWalkBack"), 0);
    // Idling is entered at least twice, once before the show move and once after it.
    EXPECT_GE(Count(Kind::Enter, "Idle"), 2);
    // The report may come no earlier than the last return to idling, so the fight cannot start in
    // the middle of the show move.
    EXPECT_GE(readyAt, Last(Kind::Enter, "Idle")->time);
    EXPECT_FALSE(control->fightInSpeak);
    Frames(120);
    EXPECT_EQ(ready, 1);
}

// Pairs a ready kind with the stance state it must lead to.
struct StanceRow {
    ActionReady ready;
    const char* stance;  // null: none
};

// Takes the attacker from the approach through its stance into the attack for each ready kind. The
// last row casts 7, which has no stance; since the attack is requested on entering a stance, that
// row never attacks.
TEST_F(AttackerFixture, ToFightTakesTheReadyStanceThenAttacksInSlowMotion) {
    const StanceRow rows[] = {{ActionReady::ReadyStand, "AttackIdle"},
                              {ActionReady::ReadyDun, "AttackIdleDun"},
                              {ActionReady::ReadyLower, "AttackIdleLower"},
                              {static_cast<ActionReady>(7), nullptr}};
    for (const StanceRow& row : rows) {
        SCOPED_TRACE(row.stance ? row.stance : "none");
        TearDown();
        SetUp();
        events.clear();
        Build({.actionReady = row.ready});
        // ToFight is called from inside the ready callback, so it must work while the report is
        // still being delivered.
        control->ToReadyFightCal([this] { control->ToFight(); });
        if (!row.stance) {
            // The condition is never true, so this waits out the full 4 s to show that no stance
            // or attack comes late.
            RunUntil([] { return false; }, 4.0f);
            EXPECT_EQ(Count(Kind::Enter, "Attack"), 0) << "no stance, no attack";
            for (const char* s : {"AttackIdle", "AttackIdleDun", "AttackIdleLower"})
                EXPECT_EQ(Count(Kind::Enter, s), 0);
            continue;
        }
        ASSERT_TRUE(RunUntil([&] { return Count(Kind::Enter, "Attack") > 0; }, 6.0f));
        EXPECT_EQ(Count(Kind::Enter, row.stance), 1);
        // Played at its length divided by 15, the clip lasts 15 s whatever its own length is.
        EXPECT_FLOAT_EQ(Anim().GetSpeed(), kAttackLength / 15.0f);
        EXPECT_EQ(control->CurrentStateTag, "Attack");
        EXPECT_TRUE(control->actionCheck);
        const float begun = Last(Kind::Enter, "Attack")->time;
        // The result is not needed here: if the time runs out, the call count on the next line
        // fails.
        RunUntil([&] { return coordinator->fightBeginCalls > 0; }, 2.0f);
        EXPECT_EQ(coordinator->fightBeginCalls, 1);
        EXPECT_NEAR(engine::Time::GameTime() - begun, 1.0f, 0.02f) << "the fight begins one second in";
    }
}

}  // namespace
}  // namespace attackertest
