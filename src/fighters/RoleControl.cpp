// The coordinator half of RoleControl: building the fighters, the ready phase, touch forwarding and
// balance routing. Contact resolution is in RoleControlContact.cpp.
#include "fighters/RoleControl.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/platform/Events.h"
#include "engine/scene/AnimatorComponent.h"
#include "fighters/FightSpeed.h"
#include "fighters/Role.h"
#include "fighters/RoleAttackControl.h"
#include "fighters/RoleDefenseControl.h"

namespace {

void GiveController(engine::AnimatorComponent& animator,
                    const std::shared_ptr<const engine::RuntimeAnimatorController>& controller) {
    if (controller && !animator.GetAnimator().GetController()) animator.GetAnimator().SetController(controller);
}

}  // namespace

void RoleControl::RegShowDefenseRole(int defenseRoleID, glm::vec3 defensePos) {
    engine::GameObject* body = gameObject().scene().Instantiate(roleDefenseObj, &transform());
    if (!body) return;  // a set-up fault of the scene: no body template
    body->transform().SetPositionAndRotation(defensePos, glm::quat(1, 0, 0, 0));
    body->transform().SetLocalScale(glm::vec3(1.0f));
    body->name = "Defense";

    roleDefenseShow.Reset(body->GetComponent<Role>());
    if (!roleDefenseShow) return;
    roleDefenseShow->SetRoleWithID(this, defenseRoleID, RoleTpye::RoleDefense);

    engine::AnimatorComponent* animator = roleDefenseShow->actionAnimator.Get();
    if (!animator) return;
    GiveController(*animator, defenseAnimatorController);
    roleDefenseControl.Reset(animator->gameObject().AddComponent<RoleDefenseControl>());
    roleDefenseControl->RegRoleAnimator(animator, this);
}

void RoleControl::RegShowAttackRole(int attackRoleID, glm::vec3 attackPos, int actionType, int actionID) {
    engine::GameObject* body = gameObject().scene().Instantiate(roleAttackObj, &transform());
    if (!body) return;
    // Half a turn about y: the attacker faces the defender along -z.
    body->transform().SetPositionAndRotation(attackPos, engine::Euler(0.0f, 180.0f, 0.0f));
    body->transform().SetLocalScale(glm::vec3(1.0f));
    body->name = "Attack";

    roleAttackShow.Reset(body->GetComponent<Role>());
    if (!roleAttackShow) return;
    roleAttackShow->SetRoleWithID(this, attackRoleID, RoleTpye::RoleAttack);

    if (engine::AnimatorComponent* animator = roleAttackShow->actionAnimator.Get()) {
        GiveController(*animator, attackAnimatorController);
    }
    engine::GameObject* node = gameObject().scene().Instantiate(attackNodeObj, &body->transform());
    if (!node) return;
    roleAttackControl.Reset(node->GetComponent<RoleAttackControl>());
    if (!roleAttackControl) return;
    roleAttackControl->RegRoleAnimator(roleAttackShow->actionAnimator.Get(), this, actionType, actionID);
}

void RoleControl::ShowRole(int defenseRoleID, glm::vec3 defensePos, int attackRoleID, glm::vec3 attackPos,
                           int actionType, int actionID) {
    RegShowDefenseRole(defenseRoleID, defensePos);
    RegShowAttackRole(attackRoleID, attackPos, actionType, actionID);
}

void RoleControl::ToHelpHimFight(std::function<void()> fightCall) {
    fightBeginCall = std::move(fightCall);
    attackInReady = false;
    defenseInReady = true;
    if (!roleAttackControl) return;
    // The attacker reports ready before every attack; each report starts its own ready check. The
    // callback lives on the attacker, which dies with this scene, so `this` is safe in it.
    roleAttackControl->ReadyFinishCallBack = [this]() {
        attackInReady = true;
        StartRoutine(CheckReadyToFight());
    };
}

engine::Routine RoleControl::CheckReadyToFight() {
    fightState = FightState::fightReady;
    if (!defenseInReady && roleAttackControl) roleAttackControl->RoleWaitRight();
    for (;;) {
        if (defenseInReady && attackInReady) {
            if (roleAttackControl) roleAttackControl->ToFight();
            fightState = FightState::fightDoing;
            attackCounted_ = false;
            BraceAttacker(true);
            co_return;
        }
        co_await engine::EndOfFrame{};
    }
}

void RoleControl::RoleAttackFinish() {
    fightState = FightState::fightEnd;
    BraceAttacker(false);
    // An attack settled by a contact was counted then: each attack counts once toward the skip button.
    if (!attackCounted_) {
        ReportResolved("end");
    }
    if (roleDefenseControl) roleDefenseControl->ResetRoleStand();
}

void RoleControl::LevelFinish() {
    if (onLevelWon) onLevelWon();
}

void RoleControl::ToFightAction() {
    if (fightBeginCall) fightBeginCall();
}

void RoleControl::GetRoleHandFootPos(glm::vec3& handPos, glm::vec3& footPos) {
    if (roleDefenseControl) roleDefenseControl->GetRoleHandFootPos(handPos, footPos);
}

void RoleControl::BeginMoveBodyBone(engine::HumanoidBone bodyBones, bool fromBegin) {
    inHandleCollider = false;
    if (roleDefenseControl) roleDefenseControl->BeginMoveBodyBone(bodyBones, fromBegin);
    if (roleAttackControl) roleAttackControl->SetFightSpeed(FightSpeed::InUserTouchBegin);
}

void RoleControl::MoveRoleBodyBone(glm::vec2 screenPos) {
    inHandleCollider = false;
    if (roleDefenseControl) roleDefenseControl->MoveRoleBodyBone(screenPos);
}

void RoleControl::EndMoveBodyBone() {
    // Owned by this coordinator: the pending call dies with the scene.
    DelayCall(
        0.2f, [this]() { inHandleCollider = true; }, this, *this);
    if (roleDefenseControl) roleDefenseControl->EndMoveBodyBone();
    if (roleAttackControl) roleAttackControl->SetFightSpeed(FightSpeed::InUserTouchEnd);
}

void RoleControl::RoleClampToStand(RoleTpye fromRole, bool frontUp) {
    (void)frontUp;  // passed through by the bodies; nothing reads it
    if (fromRole != RoleTpye::RoleDefense || !roleDefenseControl) return;
    // The defender's own clamp steps, done here field by field.
    roleDefenseControl->moveBoneItem = MoveBoneItem::NONE;
    roleDefenseControl->ResetRoleAngle();
}

void RoleControl::RoleLoseBalance(RoleTpye fromRole) {
    fightState = FightState::fightEnd;
    if (fromRole == RoleTpye::RoleDefense) {
        defenseInReady = false;
    } else if (fromRole == RoleTpye::RoleAttack && roleAttackControl) {
        roleAttackControl->RoleLostBalance();
    }
}

void RoleControl::RoleRegainBalance(RoleTpye fromRole) {
    if (fromRole == RoleTpye::RoleDefense) {
        defenseInReady = true;
    } else if (fromRole == RoleTpye::RoleAttack && roleAttackControl) {
        roleAttackControl->RoleRegainBalance();
    }
}

void RoleControl::LateUpdate() {
    if (roleDefenseShow) roleDefenseShow->RecordBonesPosRotate();
    if (roleAttackShow) roleAttackShow->RecordBonesPosRotate();
}

void RoleControl::BraceAttacker(bool braced) {
    // Committed to its attack, the attacker withstands a block's push; a counter knocks it out first.
    if (!roleAttackShow || !roleAttackShow->ragdoll) return;
    engine::RagdollComponent& ragdoll = *roleAttackShow->ragdoll;
    if (ragdoll.IsBuilt()) ragdoll.Get().SetBraced(braced);
}

void RoleControl::ReportResolved(const char* outcome) {
    attackCounted_ = true;
    // The screen closes the touch, counts the attempt and reports it.
    if (onAttackResolved) onAttackResolved(outcome);
}

void RoleControl::DelayCall(float seconds, std::function<void()> call, engine::Component* owner,
                            engine::Component& caller) {
    if (gameController.delayCall) {
        gameController.delayCall(seconds, std::move(call), owner);
    } else {
        (owner ? *owner : caller).Invoke(seconds, std::move(call));
    }
}

void RoleControl::PhoneVibration(const std::string& level) {
    if (gameController.phoneVibration) gameController.phoneVibration(level);
}

int RoleControl::GameLevel() const { return gameController.gameLevel ? gameController.gameLevel() : -1; }
