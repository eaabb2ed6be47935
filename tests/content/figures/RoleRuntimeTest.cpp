/*
 * Builds fighters through the fixture and checks how ragdoll, contact relays and role hooks work
 * together. Each FakeControl records the contacts, losses, regains and clamps that its role passes
 * on, and the tests read those records. Two tests run frames and let the simulation produce the
 * events; the other three call the relays and hooks by hand, so their counts are exact. Roles that
 * run frames first get an idle controller, after Build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FigureFixture.h"
#include "engine/core/GameObject.h"
#include "engine/ragdoll/HumanoidRagdoll.h"
#include "engine/scene/PhysicsScene.h"
#include "support/SceneFigure.h"

using namespace engine;
using figtest::FakeControl;
using figtest::FigureFixture;

namespace {

class RoleRuntime : public FigureFixture {
protected:
    // The fight code sets the controller after building; a standing idle does here.
    void Idle(Role* role) { role->actionAnimator->GetAnimator().SetController(testsupport::IdleController()); }

    // Gives the largest distance between a physical bone and the model transform its muscle
    // follows, or 0 when there are no muscles. Distances of 0.01, 0.05 and 0.02 give 0.05.
    static float WorstFollowError(Role* role) {
        float worst = 0.0f;
        for (int i = 0; i < role->ragdoll->MuscleCount(); ++i) {
            worst = std::max(worst, glm::distance(role->ragdoll->BoneObject(i)->transform().Position(),
                                                  role->ragdoll->MuscleTarget(i)->Position()));
        }
        return worst;
    }
};

}  // namespace

TEST_F(RoleRuntime, BothBodiesStandAndTheirBonesFollowTheModelsOnlyTheDefenderReportsContacts) {
    FakeControl defenseControl;
    FakeControl attackControl;
    Role* defender = Build(RoleTpye::RoleDefense, {0, 0, 0}, 0, &defenseControl);
    Role* attacker = Build(RoleTpye::RoleAttack, {0, 0, 1.5f}, 180, &attackControl);
    Idle(defender);
    Idle(attacker);
    float worst = 0.0f;
    for (int frame = 0; frame < 180; ++frame) {
        RunFrames(1);
        // Frames 0 to 60 are simulated but not measured, so the pull from the built pose into the
        // idle does not count. The worst error covers frames 61 to 179.
        if (frame > 60) worst = std::max({worst, WorstFollowError(defender), WorstFollowError(attacker)});
    }
    EXPECT_TRUE(defenseControl.losses.empty());
    EXPECT_TRUE(attackControl.losses.empty());
    EXPECT_LT(worst, 0.08f) << "every physical bone stays within centimetres of its model bone";
    for (Role* role : {defender, attacker}) {
        const float head = role->ragdoll->BoneObject(kHumanoidHead)->transform().Position().y;
        EXPECT_GT(head, 1.3f) << role->actionAnimator->gameObject().name;
        for (int i = 0; i < role->ragdoll->MuscleCount(); ++i) {
            const glm::vec3 p = role->ragdoll->BoneObject(i)->transform().Position();
            // A NaN position would slip through the follow check, because std::max keeps the old
            // value when a comparison with NaN is false. This makes the finite check necessary on
            // its own.
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
    }
    // The feet stand on the floor: the defender's relays report it, the attacker's are dropped.
    ASSERT_FALSE(defenseControl.contacts.empty());
    EXPECT_TRUE(attackControl.contacts.empty());
    // Every recorded relay must be one of the defender's own bones, so a contact routed from the
    // attacker's body would fail here.
    for (ColliderCheck* relay : defenseControl.contacts) {
        EXPECT_NE(std::find(defender->roleBones.begin(), defender->roleBones.end(), relay), defender->roleBones.end());
    }
    // The record keeps the names of the touched objects. The floor may stand anywhere in it, since
    // other contacts can be recorded too.
    EXPECT_NE(std::find(defenseControl.others.begin(), defenseControl.others.end(), "Floor"),
              defenseControl.others.end());
}

TEST_F(RoleRuntime, RelaysRouteOnlyForTheDefender) {
    FakeControl defenseControl;
    FakeControl attackControl;
    Role* defender = Build(RoleTpye::RoleDefense, {0, 0, 0}, 0, &defenseControl);
    Role* attacker = Build(RoleTpye::RoleAttack, {3, 0, 0}, 0, &attackControl);
    // One hand-made contact is fed to both bodies, so a difference in the records comes from the
    // role and not from the collision. Its other object is the attacker's right hand, which the
    // name check below expects.
    Collision touch{.other = attacker->ragdoll->BoneObject(kHumanoidHandR), .self = nullptr, .points = {{0, 1, 0}}};
    for (ColliderCheck* relay : defender->roleBones) relay->OnCollisionStay(touch);
    for (ColliderCheck* relay : attacker->roleBones) relay->OnCollisionStay(touch);
    // No frames run here, so there is exactly one record per relay. The assert also guards the
    // front() calls, which are undefined on an empty vector.
    ASSERT_EQ(defenseControl.contacts.size(), defender->roleBones.size());
    EXPECT_EQ(defenseControl.contacts.front(), defender->roleBones.front());
    EXPECT_EQ(defenseControl.others.front(), "DEF.hand.R");
    EXPECT_TRUE(attackControl.contacts.empty());
    // No coordinator: nothing to route to, nothing breaks.
    defender->roleControl = nullptr;
    // The count must stay as it was: with a null roleControl the call returns without adding a
    // record.
    defender->RoleInCollider(defender->roleBones.front(), touch);
    EXPECT_EQ(defenseControl.contacts.size(), defender->roleBones.size());
}

TEST_F(RoleRuntime, ColliderCheckByCollisionFindsOnlyOwnBones) {
    Role* defender = Build(RoleTpye::RoleDefense);
    Role* attacker = Build(RoleTpye::RoleAttack, {3, 0, 0});
    // Only the other object varies between the lookups; self stays null, so the answer has to come
    // from other alone.
    auto with = [](GameObject* other) { return Collision{.other = other, .self = nullptr, .points = {{0, 0, 0}}}; };
    EXPECT_EQ(attacker->GetColliderCheckByCollision(with(floor)), nullptr);
    EXPECT_EQ(attacker->GetColliderCheckByCollision(with(&defender->gameObject())), nullptr);
    EXPECT_EQ(attacker->GetColliderCheckByCollision(with(defender->ragdoll->BoneObject(kHumanoidHandL))), nullptr);
    // The animated model belongs to the attacker too, but it is not a physical bone, so it has no
    // relay to find.
    EXPECT_EQ(attacker->GetColliderCheckByCollision(with(&attacker->actionAnimator->gameObject())), nullptr);
    EXPECT_EQ(attacker->GetColliderCheckByCollision(with(nullptr)), nullptr);
    GameObject* fist = attacker->ragdoll->BoneObject(kHumanoidHandR);
    ColliderCheck* relay = attacker->GetColliderCheckByCollision(with(fist));
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(&relay->gameObject(), fist);
    EXPECT_EQ(relay->currentBones, HumanoidBone::RightHand);
}

TEST_F(RoleRuntime, BalanceHooksReachTheCoordinatorAndOnlyADyingAttackerDies) {
    FakeControl attackControl;
    FakeControl defenseControl;
    Role* attacker = Build(RoleTpye::RoleAttack, {0, 0, 0}, 0, &attackControl);
    Role* defender = Build(RoleTpye::RoleDefense, {3, 0, 0}, 0, &defenseControl);
    attacker->RoleLoseBalance();
    // The loss is reported whether or not the role is dying; only the change of ragdoll state
    // depends on inDeath.
    EXPECT_EQ(attacker->ragdoll->State(), RagdollState::Puppet) << "not dying: the ragdoll is left as it is";
    ASSERT_EQ(attackControl.losses.size(), 1u);
    EXPECT_EQ(attackControl.losses[0], RoleTpye::RoleAttack);

    // The defender is marked as dying as well, which leaves the role type as the only reason its
    // ragdoll stays a puppet.
    defender->SetRoleToDeath();
    defender->RoleLoseBalance();
    EXPECT_EQ(defender->ragdoll->State(), RagdollState::Puppet) << "only the attacker dies this way";
    EXPECT_EQ(defenseControl.losses.back(), RoleTpye::RoleDefense);

    EXPECT_FALSE(attacker->inDeath);
    attacker->SetRoleToDeath();
    EXPECT_TRUE(attacker->inDeath);
    attacker->RoleLoseBalance();
    EXPECT_EQ(attacker->ragdoll->State(), RagdollState::Dead);
    // The dying attacker's loss is still passed on: one record from before SetRoleToDeath and one
    // from after it.
    EXPECT_EQ(attackControl.losses.size(), 2u);

    attacker->RoleClampToStand(true);
    defender->RoleClampToStand(false);
    ASSERT_EQ(attackControl.clamps.size(), 1u);
    EXPECT_EQ(attackControl.clamps[0], std::make_pair(RoleTpye::RoleAttack, true));
    EXPECT_EQ(defenseControl.clamps[0], std::make_pair(RoleTpye::RoleDefense, false));

    // Regaining balance makes every bone live again.
    PhysicsWorld& world = PhysicsScene::Current()->World();
    const BodyId hand = defender->ragdoll->Get().MuscleBody(kHumanoidHandL);
    // One hand collider is switched off first, so that the regain has something to restore.
    // Without this step the final check would hold even if the hook did nothing to the bones.
    world.SetColliderEnabled(hand, false);
    ASSERT_FALSE(world.GetCollider(hand).enabled);
    defender->RoleRegainBalance();
    EXPECT_TRUE(world.GetCollider(hand).enabled);
    EXPECT_EQ(defenseControl.regains, std::vector<RoleTpye>{RoleTpye::RoleDefense});
}

TEST_F(RoleRuntime, TheRagdollsBalanceEventsDriveTheHooks) {
    FakeControl control;
    Role* attacker = Build(RoleTpye::RoleAttack, {0, 0, 0}, 0, &control);
    Idle(attacker);
    RunFrames(10);
    // This has to come before the shove: a loss of balance that arrives while inDeath is false
    // leaves the ragdoll in the Puppet state.
    attacker->SetRoleToDeath();
    // A hard shove on every bone knocks the body over: the lost-balance event reaches the hook.
    for (ColliderCheck* relay : attacker->roleBones) {
        // Each bone is pushed along -z at its own position, so the whole body is driven the same
        // way.
        attacker->ragdoll->Hit(relay->roleMuscle, 400.0f, glm::vec3(0, 0, -1) * 600.0f, relay->transform().Position());
    }
    RunFrames(60);
    ASSERT_FALSE(control.losses.empty());
    EXPECT_EQ(control.losses.front(), RoleTpye::RoleAttack);
    EXPECT_EQ(attacker->ragdoll->State(), RagdollState::Dead);
}
