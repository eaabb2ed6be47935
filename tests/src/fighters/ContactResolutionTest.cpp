// Contact resolution on real bone relays of two ragdoll figures, fed straight into the coordinator.
#include <cmath>

#include "FightFixture.h"
#include "engine/core/GameObject.h"
#include "engine/scene/RagdollComponent.h"
#include "fighters/ColliderCheck.h"
#include "fighters/Role.h"
#include "fighters/RoleAttackControl.h"
#include "fighters/RoleControl.h"
#include "fighters/RoleDefenseControl.h"

namespace fighttest {
namespace {

using B = engine::HumanoidBone;

// gtest constructs the fixture anew for each test, so every test below starts with its own
// runtime, two undamaged figures and empty recordings. Within one test, state carries on from
// contact to contact.
class ContactResolutionTest : public FightFixture {};

// The four rounds share one fight on purpose: needPushTime is never reset, so each round halves
// what the one before left, with integer division (15 / 2 = 7, 7 / 2 = 3). The chest is neither
// hand nor foot, so no controlled limb can turn these contacts into a block.
TEST_F(ContactResolutionTest, AFistOnTheChestVibratesFourTimesAndHitsOnTheFifth) {
    // Each hit on the defender halves what a counter needs: 15, 7, 3, 1, 0.
    for (int expected : {7, 3, 1, 0}) {
        SCOPED_TRACE(expected);
        // The hit of the previous round left the state at fightCollider, in which no contact
        // counts. Without this reset the second round would stay silent.
        control->fightState = FightState::fightDoing;
        // Vibrations() returns everything sent since the test began, so a round can only be judged
        // by the growth over this size.
        const size_t before = Vibrations().size();
        for (int i = 0; i < 4; ++i) Touch(B::Chest, B::RightHand);
        EXPECT_EQ(control->fightState, FightState::fightDoing) << "four contacts only vibrate";
        EXPECT_EQ(Vibrations().size(), before + 4);
        EXPECT_EQ(Counted(), 4);
        Touch(B::Chest, B::RightHand);
        EXPECT_EQ(control->fightState, FightState::fightCollider);
        EXPECT_EQ(control->needPushTime, expected);
        EXPECT_EQ(Counted(), 0) << "a decisive contact clears every count";
        EXPECT_EQ(Vibrations().size(), before + 5);
        EXPECT_EQ(Vibrations().back(), "0");
    }
    // One outcome per round: the four contacts that only vibrate must not report anything. The
    // last hit brings needPushTime down to 0, and even that does not put the defender's
    // coordinator into inDeath.
    EXPECT_EQ(Outcomes(), (std::vector<std::string>{"hit", "hit", "hit", "hit"}));
    EXPECT_FALSE(control->inDeath);
}

// Runs every kind of outcome through the same steps: bring the fight back to an open state, make
// one contact fewer than needed, check that nothing is decided, then make the deciding one. The
// rows share a fixture, so whatever an outcome changes has to be set again at the top of the loop.
TEST_F(ContactResolutionTest, OutcomeTable) {
    struct Case {
        const char* name;
        MoveBoneItem limb;
        B defenseBone;
        B attackBone;
        int needPushTime;  // before the contacts
        int contacts;      // counted contacts until the outcome
        const char* vibration;
        const char* outcome;
        bool death;
        int needPushTimeAfter;
    };
    const Case cases[] = {
        // The controlled limb on a striking bone: a block at the first counted contact.
        {"hand blocks fist", MoveBoneItem::BoneHand, B::LeftHand, B::RightHand, 15, 1, "0", "block", false, 15},
        {"foot blocks forearm", MoveBoneItem::BoneFoot, B::LeftFoot, B::RightLowerArm, 7, 1, "0", "block", false, 7},
        // The controlled limb on a bone that does not strike: a counter after needPushTime counts.
        {"foot counters head", MoveBoneItem::BoneFoot, B::LeftFoot, B::Head, 15, 15, "1", "counter", true, 15},
        {"hand counters chest after a hit", MoveBoneItem::BoneHand, B::LeftHand, B::Chest, 7, 7, "1", "counter", true,
         7},
        {"one count after three hits", MoveBoneItem::BoneHand, B::LeftHand, B::Spine, 1, 1, "1", "counter", true, 1},
        // A striking bone on any other defender bone: a hit on the fifth.
        {"fist on the head", MoveBoneItem::BoneHand, B::Head, B::RightHand, 15, 5, "0", "hit", false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->fightState = FightState::fightDoing;
        // A counter sets all three death flags, and with control->inDeath set no contact is
        // evaluated. The rows after the first counter would otherwise never reach an outcome.
        control->inDeath = false;
        attack->inDeath = false;
        attackControl->inDeath = false;
        control->needPushTime = c.needPushTime;
        defenseControl->moveBoneItem = c.limb;
        const size_t vibrationsBefore = Vibrations().size();
        const size_t outcomesBefore = Outcomes().size();
        // Runs contacts - 1 times: 14 for the row that needs 15, and not at all for a row decided
        // by its first contact.
        for (int i = 1; i < c.contacts; ++i) Touch(c.defenseBone, c.attackBone);
        EXPECT_EQ(control->fightState, FightState::fightDoing) << "undecided before the last contact";
        EXPECT_EQ(Outcomes().size(), outcomesBefore);
        Touch(c.defenseBone, c.attackBone);
        EXPECT_EQ(control->fightState, FightState::fightCollider);
        // Fatal on purpose, since back() on an empty list in the next line would be undefined
        // behaviour.
        ASSERT_EQ(Outcomes().size(), outcomesBefore + 1);
        EXPECT_EQ(Outcomes().back(), c.outcome);
        // Each counted contact vibrates exactly once, the deciding one included, so a row with 5
        // contacts adds 5 entries. Only the last level is compared with the table.
        EXPECT_EQ(Vibrations().size(), vibrationsBefore + static_cast<size_t>(c.contacts));
        EXPECT_EQ(Vibrations().back(), c.vibration);
        EXPECT_EQ(control->inDeath, c.death);
        EXPECT_EQ(attack->inDeath, c.death) << "the body is marked dying with the counter only";
        EXPECT_EQ(attackControl->inDeath, c.death);
        // Only a hit lowers the number, here from 15 to 7. A block or a counter leaves it as it
        // was.
        EXPECT_EQ(control->needPushTime, c.needPushTimeAfter);
        EXPECT_EQ(Counted(), 0);
    }
}

// A pair in which neither bone is active goes into handleList and is skipped from then on,
// whatever limb is controlled later. The test first gets a pair marked, then makes the same pair
// relevant and shows that it stays dead.
TEST_F(ContactResolutionTest, IrrelevantPairsStayIgnoredForTheLevel) {
    defenseControl->moveBoneItem = MoveBoneItem::BoneFoot;
    // The hand on the head while the foot is controlled: neither bone active.
    Touch(B::LeftHand, B::Head);
    ColliderCheck* hand = Relay(defense, B::LeftHand);
    ColliderCheck* head = Relay(attack, B::Head);
    // Checked before the lookup below, because operator[] would insert an empty list for a missing
    // key. The key is the id of the relay component, while the entries are ids of the touched game
    // objects, so the two kinds must not be mixed up.
    ASSERT_EQ(control->handleList.count(hand->GetInstanceID()), 1u);
    EXPECT_EQ(control->handleList[hand->GetInstanceID()], std::vector<int>{head->gameObject().GetInstanceID()});
    EXPECT_TRUE(Vibrations().empty());

    // Switching to the hand does not revive the pair.
    defenseControl->moveBoneItem = MoveBoneItem::BoneHand;
    // With 1 left, a single counted contact of the controlled hand on the head would be a counter
    // at once, so silence here proves that the mark holds.
    control->needPushTime = 1;
    Touch(B::LeftHand, B::Head);
    EXPECT_EQ(Counted(), 0);
    EXPECT_EQ(control->fightState, FightState::fightDoing);
    EXPECT_TRUE(Vibrations().empty());

    // Objects that are no attacker bone: another object, the defender's own bone.
    engine::GameObject* floor = rt->GetScene().CreateGameObject("Floor");
    // The point's position is of no interest, but the list must hold one: a report without points
    // is dropped before anything is marked.
    TouchObject(B::Chest, floor, {glm::vec3(0.0f)});
    TouchObject(B::Chest, &Relay(defense, B::Head)->gameObject(), {glm::vec3(0.0f)});
    EXPECT_EQ(control->handleList[Relay(defense, B::Chest)->GetInstanceID()],
              (std::vector<int>{floor->GetInstanceID(), Relay(defense, B::Head)->gameObject().GetInstanceID()}));
    // Marked even outside the attack: the bones decide relevance, not the phase.
    control->fightState = FightState::fightReady;
    // The hand is controlled by now and the head does not strike, so this foot contact is
    // irrelevant too and gets its mark even in fightReady.
    Touch(B::RightFoot, B::Head);
    EXPECT_EQ(control->handleList.count(Relay(defense, B::RightFoot)->GetInstanceID()), 1u);
}

TEST_F(ContactResolutionTest, MovingAwayIsNeitherCountedNorMarked) {
    // Ten contacts are twice what a hit takes, so the direction test must reject each of them, not
    // merely delay the outcome.
    for (int i = 0; i < 10; ++i) Touch(B::Chest, B::RightHand, Motion::Away);
    EXPECT_EQ(Counted(), 0);
    // Rejection by direction must leave no mark, or the pair would be ignored for good and the
    // contact toward the defender below could not count.
    EXPECT_TRUE(control->handleList.empty());
    EXPECT_TRUE(Vibrations().empty());
    // The same pair counts as soon as the fist comes toward the defender again.
    Touch(B::Chest, B::RightHand, Motion::Toward);
    EXPECT_EQ(Counted(), 1);
    // A fist that did not move skips the direction test and counts.
    Touch(B::Chest, B::RightHand, Motion::Still);
    EXPECT_EQ(Counted(), 2);
}

TEST_F(ContactResolutionTest, NothingCountsOutsideTheAttackOrAfterTheCounter) {
    // The fist is a striking bone, so the pair is relevant and nothing but the phase can refuse
    // it.
    for (FightState state : {FightState::fightReady, FightState::fightCollider, FightState::fightEnd}) {
        control->fightState = state;
        Touch(B::Chest, B::RightHand);
    }
    EXPECT_EQ(Counted(), 0);
    EXPECT_TRUE(control->handleList.empty()) << "a relevant pair is not marked by the phase";

    control->fightState = FightState::fightDoing;
    control->inDeath = true;
    Touch(B::Chest, B::RightHand);
    // Chest and head are an irrelevant pair that would normally be marked. That handleList stays
    // empty shows that the death check comes before the marking, unlike the phase check.
    Touch(B::Chest, B::Head);
    EXPECT_EQ(Counted(), 0);
    EXPECT_TRUE(control->handleList.empty()) << "after the counter nothing is evaluated";
    EXPECT_TRUE(Vibrations().empty());
}

// inHandleCollider gates all counting: a drag clears it and the release sets it again after a
// delay. The first wait is 6 frames, 0.1 s after the release; the second adds 9, making 0.25 s and
// so passing the 0.2 s limit. The final count of 1 also shows that the refused contacts left no
// mark on the pair.
TEST_F(ContactResolutionTest, DraggingAndTheFifthOfASecondAfterwardsAreIgnored) {
    // A limb was picked earlier: continue it (the first pick would reset the IK targets).
    control->BeginMoveBodyBone(B::LeftHand, false);
    EXPECT_FALSE(control->inHandleCollider);
    Touch(B::Chest, B::RightHand);
    EXPECT_EQ(Counted(), 0);
    control->EndMoveBodyBone();
    RunSeconds(0.1f);
    Touch(B::Chest, B::RightHand);
    EXPECT_EQ(Counted(), 0) << "within 0.2 s of the release";
    RunSeconds(0.15f);
    EXPECT_TRUE(control->inHandleCollider);
    Touch(B::Chest, B::RightHand);
    EXPECT_EQ(Counted(), 1);
}

// The release schedules a call that a new grab does not cancel. After 3 and 12 more frames, 0.25 s
// since the release, that call raises the flag in the middle of the second drag, and only the next
// movement lowers it again.
TEST_F(ContactResolutionTest, ANewGrabWithinTheFifthOfASecondIsClearedAgainByTheNextMove) {
    control->BeginMoveBodyBone(B::LeftHand, false);
    control->EndMoveBodyBone();
    RunSeconds(0.05f);
    control->BeginMoveBodyBone(B::LeftHand, false);
    EXPECT_FALSE(control->inHandleCollider);
    RunSeconds(0.2f);
    EXPECT_TRUE(control->inHandleCollider) << "the pending call of the first release";
    control->MoveRoleBodyBone(glm::vec2(3.0f, 1.0f));
    EXPECT_FALSE(control->inHandleCollider);
}

TEST_F(ContactResolutionTest, AReportWithoutPointsIsIgnored) {
    ColliderCheck* fist = Relay(attack, B::RightHand);
    // Six reports are one more than a hit needs, so a single wrongly counted series would show in
    // the fight state as well.
    for (int i = 0; i < 6; ++i) TouchObject(B::Chest, &fist->gameObject(), {});
    EXPECT_EQ(Counted(), 0);
    EXPECT_TRUE(control->handleList.empty());
    EXPECT_EQ(control->fightState, FightState::fightDoing);
}

/// Mean z of a body's physical bones.
float MeanPositionZ(engine::RagdollComponent& ragdoll) {
    // The mean over all bones follows the body as a whole, where a single bone would mostly show
    // the swing of its limb. It needs at least one muscle, as the sum is divided by their number.
    float sum = 0.0f;
    for (int i = 0; i < ragdoll.MuscleCount(); ++i) sum += ragdoll.Get().BonePose(i).position.z;
    return sum / static_cast<float>(ragdoll.MuscleCount());
}

TEST_F(ContactResolutionTest, ABlockPushesBothApartAlongTheFistsMotionAndAStillFistPushesNothing) {
    defenseControl->moveBoneItem = MoveBoneItem::BoneHand;
    RunSeconds(0.2f);  // settle
    const float defenseBefore = MeanPositionZ(*defense->ragdoll);
    const float attackBefore = MeanPositionZ(*attack->ragdoll);
    // Still writes the bone's present position as its last record, so the difference the push is
    // built from is zero while the block itself is still decided.
    Touch(B::LeftHand, B::RightHand, Motion::Still);
    ASSERT_EQ(Outcomes(), std::vector<std::string>{"block"});
    RunSeconds(0.1f);
    const float stillDefense = MeanPositionZ(*defense->ragdoll) - defenseBefore;
    const float stillAttack = MeanPositionZ(*attack->ragdoll) - attackBefore;
    // The same 0.02 serves as the least shift in the next test, so the two together show that it
    // is the fist's motion that moves the bodies. The bodies still sway a little on their own,
    // hence a limit and not zero.
    EXPECT_LT(std::abs(stillDefense), 0.02f) << "zero motion, zero force";
    EXPECT_LT(std::abs(stillAttack), 0.02f);
    EXPECT_FALSE(attack->ragdoll->Get().IsKnockedOut()) << "a block does not loosen the attacker";
}

TEST_F(ContactResolutionTest, ABlockWithMotionPushesTheDefenderBackAndTheAttackerAway) {
    defenseControl->moveBoneItem = MoveBoneItem::BoneHand;
    // The figures settle before the start positions are taken; otherwise their first sagging would
    // be measured as part of the push.
    RunSeconds(0.2f);
    const float defenseBefore = MeanPositionZ(*defense->ragdoll);
    const float attackBefore = MeanPositionZ(*attack->ragdoll);
    Touch(B::LeftHand, B::RightHand, Motion::Toward);
    RunSeconds(0.1f);
    EXPECT_LT(MeanPositionZ(*defense->ragdoll) - defenseBefore, -0.02f) << "pushed along -z, backwards";
    EXPECT_GT(MeanPositionZ(*attack->ragdoll) - attackBefore, 0.02f) << "pushed along +z, away";
}

// One contact is enough for the counter because needPushTime is set to 1. The win pose is followed
// through moveBoneItem: it keeps the controlled foot at 0.7 s, before the delayed start, and is
// NONE at 1.5 s.
TEST_F(ContactResolutionTest, TheCounterLoosensTheAttackerAndStartsTheWinPoseLater) {
    defenseControl->moveBoneItem = MoveBoneItem::BoneFoot;
    control->needPushTime = 1;
    Touch(B::LeftFoot, B::Head);
    ASSERT_EQ(Outcomes(), std::vector<std::string>{"counter"});
    EXPECT_TRUE(attack->ragdoll->Get().IsKnockedOut()) << "a dying attacker holds on no more";
    RunSeconds(0.7f);
    EXPECT_EQ(defenseControl->moveBoneItem, MoveBoneItem::BoneFoot) << "the win pose waits 0.8 s";
    RunSeconds(0.8f);
    EXPECT_EQ(defenseControl->moveBoneItem, MoveBoneItem::NONE) << "the win pose ran to its end";
    for (const glm::vec3& p :
         {attack->ragdoll->Get().BonePose(0).position, defense->ragdoll->Get().BonePose(0).position}) {
        // A force or direction that became NaN would spread into the bone poses, where ordinary
        // comparisons might not reveal it.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST_F(ContactResolutionTest, ACounterPressedWithoutMotionStillPushesTheAttackerDownAway) {
    // A pressed bone that did not move has no direction: the counter pushes the attacker straight back,
    // away from the defender, rather than with no force at all.
    defenseControl->moveBoneItem = MoveBoneItem::BoneFoot;
    control->needPushTime = 1;
    RunSeconds(0.2f);
    // Measured after settling and before the contact. Unlike the block by a still fist, this
    // contact must produce a clear shift, more than 0.05 within 0.3 s.
    const float attackBefore = MeanPositionZ(*attack->ragdoll);
    Touch(B::LeftFoot, B::Head, Motion::Still);
    ASSERT_EQ(Outcomes(), std::vector<std::string>{"counter"});
    RunSeconds(0.3f);
    EXPECT_GT(MeanPositionZ(*attack->ragdoll) - attackBefore, 0.05f) << "pushed along +z, away from the defender";
}

}  // namespace
}  // namespace fighttest
