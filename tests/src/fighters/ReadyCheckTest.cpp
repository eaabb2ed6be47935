// The ready phase and balance routing of the coordinator.
#include "FightFixture.h"
#include "fighters/Role.h"
#include "fighters/RoleAttackControl.h"
#include "fighters/RoleControl.h"
#include "fighters/RoleDefenseControl.h"

namespace fighttest {
namespace {

class ReadyCheckTest : public FightFixture {
protected:
    // Runs after the base fixture is built, so each test here begins in the ready phase whatever
    // state the fixture chose.
    ReadyCheckTest() { control->fightState = FightState::fightReady; }
};

TEST_F(ReadyCheckTest, BeforeHelpThereIsNoReadyCallback) {
    EXPECT_FALSE(attackControl->ReadyFinishCallBack);
    Touch(engine::HumanoidBone::Chest, engine::HumanoidBone::RightHand);
    // Touches count only during a fight, so a chest hit in the ready phase leaves the count at 0.
    EXPECT_EQ(Counted(), 0);
}

TEST_F(ReadyCheckTest, EveryReadyReportStartsACheckThatStartsTheAttack) {
    int begun = 0;
    control->ToHelpHimFight([&] { ++begun; });
    EXPECT_TRUE(control->defenseInReady);
    EXPECT_FALSE(control->attackInReady);
    ASSERT_TRUE(attackControl->ReadyFinishCallBack);
    // The defender is ready since the help call and only the attacker's report is missing, so the
    // check passes inside this call, without a frame.
    attackControl->ReadyFinishCallBack();
    EXPECT_TRUE(control->attackInReady);
    EXPECT_EQ(control->fightState, FightState::fightDoing) << "both ready: the attack starts at once";

    control->RoleAttackFinish();
    EXPECT_EQ(control->fightState, FightState::fightEnd);
    EXPECT_EQ(Outcomes(), std::vector<std::string>{"end"});
    // The callback stays in place after use; every later attack is started by calling it again.
    attackControl->ReadyFinishCallBack();
    EXPECT_EQ(control->fightState, FightState::fightDoing) << "the next attack";

    control->ToFightAction();
    // Still 1 after two attack starts, so those starts left the callback alone and only the direct
    // call ran it.
    EXPECT_EQ(begun, 1) << "the begin callback is the attacker's to run; ToFightAction runs it too";
}

TEST_F(ReadyCheckTest, TheCheckWaitsForAFallenDefender) {
    control->ToHelpHimFight([] {});
    control->fightState = FightState::fightDoing;
    control->RoleLoseBalance(RoleTpye::RoleDefense);
    EXPECT_EQ(control->fightState, FightState::fightEnd);
    EXPECT_FALSE(control->defenseInReady);

    // The attacker's report moves the ended fight back to ready, but the check cannot pass while
    // the defender's flag is false.
    attackControl->ReadyFinishCallBack();
    EXPECT_EQ(control->fightState, FightState::fightReady);
    RunSeconds(0.5f);
    EXPECT_EQ(control->fightState, FightState::fightReady) << "still waiting for the defender";
    Touch(engine::HumanoidBone::Chest, engine::HumanoidBone::RightHand);
    EXPECT_EQ(Counted(), 0);

    control->RoleRegainBalance(RoleTpye::RoleDefense);
    EXPECT_TRUE(control->defenseInReady);
    EXPECT_EQ(control->fightState, FightState::fightReady) << "tested again at the end of a frame";
    // Regaining balance only sets the flag. The waiting check reads it when a frame runs, so the
    // start comes one frame later.
    rt->Frame(kFrame);
    EXPECT_EQ(control->fightState, FightState::fightDoing);
}

TEST_F(ReadyCheckTest, BalanceRouting) {
    control->fightState = FightState::fightDoing;
    control->RoleLoseBalance(RoleTpye::RoleAttack);
    EXPECT_EQ(control->fightState, FightState::fightEnd);
    EXPECT_FALSE(attackControl->inBalance);
    control->RoleRegainBalance(RoleTpye::RoleAttack);
    EXPECT_TRUE(attackControl->inBalance);

    // A pose and a crouch are set first, so a clamp that reaches the defender can be told from one
    // that does not.
    defenseControl->moveBoneItem = MoveBoneItem::BoneHand;
    defenseControl->roleStandCenter = glm::vec3(0, 0.3f, 0);
    control->RoleClampToStand(RoleTpye::RoleAttack, true);
    EXPECT_EQ(defenseControl->moveBoneItem, MoveBoneItem::BoneHand) << "the attacker standing up changes nothing";
    control->RoleClampToStand(RoleTpye::RoleDefense, false);
    EXPECT_EQ(defenseControl->moveBoneItem, MoveBoneItem::NONE);
    EXPECT_EQ(defenseControl->roleStandCenter, glm::vec3(0.0f));
}

}  // namespace
}  // namespace fighttest
