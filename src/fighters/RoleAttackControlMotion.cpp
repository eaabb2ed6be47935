// The attacker's root motion between states, the fight speed phases with the mid-fight timer, the approach
// to the attack position and the balance flags.
#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/AnimatorComponent.h"
#include "fighters/RoleAttackControl.h"
#include "fighters/RoleControl.h"
#include "util/Tools.h"

namespace {

constexpr glm::vec3 kTowardDefender{0.0f, 0.0f, -1.0f};
constexpr float kPaceLength = 1.15f;      // one leg of a pacing loop, world units
constexpr float kSlowAttackTime = 15.0f;  // seconds the whole attack clip takes in slow motion
constexpr float kMidFightTime = 12.0f;    // seconds after which an undecided attack hurries
constexpr float kReadyDistance = 0.05f;   // closer than this, the attacker already stands in place
constexpr float kArriveDistance = 0.01f;  // the walk has arrived

/// `rotation` turned by `degrees` about the vertical axis, through its Euler angles.
glm::quat TurnAboutUp(const glm::quat& rotation, float degrees) {
    glm::vec3 angles = engine::EulerAngles(rotation);
    angles.y += degrees;
    return engine::Euler(angles);
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// Normalised linear interpolation along the shorter arc (the Euler round trip may flip a quaternion's sign).
glm::quat Nlerp(const glm::quat& from, glm::quat to, float u) {
    if (glm::dot(from, to) < 0.0f) to = -to;
    return glm::normalize(from * (1.0f - u) + to * u);
}

}  // namespace

void RoleAttackControl::Start() {
    if (!roleShowTrans) return;
    startPos = BeginNextStatePos = EndNextStatePos = roleShowTrans->Position();
    roleAttackRotate = BeginNexeStateRotate = EndNexeStateRotate = roleShowTrans->Rotation();
    roleAttackPos = startPos + kTowardDefender * (showClip.moveFrontLength + moveLengthIndex);
}

void RoleAttackControl::CalActionPosAndRotate(std::string_view actionTag) {
    if (!roleShowTrans) return;
    BeginNexeStateRotate = roleShowTrans->Rotation();
    BeginNextStatePos = roleShowTrans->Position();

    // End poses follow from the previous end pose: the ideal path, so timing errors never add up.
    if (actionTag == RoleAction::trunLeft) {
        EndNexeStateRotate = TurnAboutUp(EndNexeStateRotate, -90.0f);
    } else if (actionTag == RoleAction::trunRight) {
        EndNexeStateRotate = TurnAboutUp(EndNexeStateRotate, 90.0f);
    } else if (actionTag == RoleAction::trunBack) {
        EndNexeStateRotate = TurnAboutUp(EndNexeStateRotate, 180.0f);
    } else if (actionTag == RoleAction::walk) {
        // The right loop walks out along -x and back along +x; the left loop is its mirror.
        if (roleStateID == RolePace::kRightWalkBack || roleStateID == RolePace::kLeftWalkOut) {
            EndNextStatePos += glm::vec3(kPaceLength, 0.0f, 0.0f);
        } else if (roleStateID == RolePace::kRightWalkOut || roleStateID == RolePace::kLeftWalkBack) {
            EndNextStatePos -= glm::vec3(kPaceLength, 0.0f, 0.0f);
        }
    } else if (actionTag == RoleAction::AttackWalk || actionTag == RoleAction::AttackWalkBack) {
        EndNextStatePos = roleAttackPos;
        EndNexeStateRotate = roleAttackRotate;
    } else if (actionTag == RoleAction::Idle) {
        SetFightSpeed(FightSpeed::EndFight);
    } else if (actionTag == RoleAction::IdleBegin) {
        SetFightSpeed(FightSpeed::EndFight);
        if (roleControl) roleControl->RoleAttackFinish();
    }
}

void RoleAttackControl::actionUpdateCall(const engine::AnimatorStateInfo& stateInfo) {
    if (!roleShowTrans || !stateInfo.IsTag(CurrentStateTag)) return;
    const std::string_view tag = CurrentStateTag;
    if (tag.empty() || tag == RoleAction::Idle || tag == RoleAction::IdleBegin || tag == RoleAction::Attack) return;
    const float clipTime = ActionTime(tag);
    if (clipTime < 0.0f) return;

    // The motion starts when the previous state has been left and ends half a transition before the clip.
    const float speed = std::fabs(stateInfo.speed * stateInfo.speedMultiplier);
    const float elapsed = engine::Time::GameTime() - CurrentStateTime;
    float t = 0.0f;  // a state that does not play never moves
    if (speed > 0.0f) {
        const float d = clipTime / speed - 1.5f * StateTimeLag;
        // d == 0 (a transition two thirds of the clip long): the motion is done at once.
        t = d == 0.0f ? 1.0f : elapsed / d;
    }
    const float u = std::clamp(t, 0.0f, 1.0f);

    roleShowTrans->SetPosition(BeginNextStatePos + (EndNextStatePos - BeginNextStatePos) * u);
    // Show moves named by digits only keep the facing they started with.
    if (!AllDigits(tag)) roleShowTrans->SetRotation(Nlerp(BeginNexeStateRotate, EndNexeStateRotate, u));
}

void RoleAttackControl::SetFightSpeed(FightSpeed fightSpeed) {
    engine::Animator* anim = Anim();
    const float length = ShowClipLength();
    switch (fightSpeed) {
        case FightSpeed::BeginFight: {
            if (anim) anim->SetSpeed(length / kSlowAttackTime);
            engine::Ref<RoleAttackControl> self(this);
            DelayOnHub(1.0f, [self] {
                if (self && self->roleControl) self->roleControl->ToFightAction();
            });
            if (actionCheck) *actionCheck = true;
            actionCheck = std::make_shared<bool>(false);
            StartRoutine(CheckFightMidEnd(actionCheck));
            break;
        }
        case FightSpeed::InCollider:
            if (anim) anim->SetSpeed(length * 0.5f);
            break;
        case FightSpeed::InUserTouchBegin:
            if (anim) anim->SetSpeed(0.0f);
            break;
        case FightSpeed::InUserTouchEnd:
            if (anim) anim->SetSpeed(length / kSlowAttackTime);
            break;
        case FightSpeed::EndFight:
            if (actionCheck) *actionCheck = true;
            actionCheck.reset();
            if (anim) anim->SetSpeed(1.0f);
            break;
    }
}

engine::Routine RoleAttackControl::CheckFightMidEnd(std::shared_ptr<bool> stop) {
    co_await engine::WaitSeconds{kMidFightTime};
    if (*stop) co_return;
    actionCheck.reset();
    SetFightSpeed(FightSpeed::InCollider);
}

engine::Routine RoleAttackControl::CheckRoleToAttack() {
    while (!inBalance) {
        if (inDeath) co_return;
        co_await engine::EndOfFrame{};
    }
    if (!roleShowTrans) co_return;

    const glm::vec3 rootPos = roleShowTrans->Position();
    const float angle = Tools::GetVectorAngle(roleAttackPos - rootPos, kTowardDefender, false);
    float length = Tools::DistanceInPlane(rootPos, roleAttackPos, 1);

    if (length < kReadyDistance) {
        if (fightInSpeak) {
            fightInSpeak = false;
            if (auto ready = ReadyFinishCallBack) ready();
            co_return;
        }
        // Already in place: one show move first; the idle state after it starts this routine again.
        co_await engine::WaitSeconds{0.3f};
        ShowRoleAction(RoleAction::Show);
        fightInSpeak = true;
        co_return;
    }

    ShowRoleAction(angle > 270.0f || angle < 90.0f ? RoleAction::AttackWalk : RoleAction::AttackWalkBack);
    CurrentStateTime = engine::Time::GameTime();
    StateTimeLag = 0.0f;

    while (length > kArriveDistance) {
        length = Tools::DistanceInPlane(roleShowTrans->Position(), roleAttackPos, 1);
        co_await engine::EndOfFrame{};
    }
    roleShowTrans->SetRotation(roleAttackRotate);
    roleShowTrans->SetPosition(roleAttackPos);
    if (auto ready = ReadyFinishCallBack) ready();
}

void RoleAttackControl::RoleLostBalance() {
    ReCalRotatePos = true;
    inBalance = false;
    SetFightSpeed(FightSpeed::EndFight);
}

void RoleAttackControl::RoleRegainBalance() { inBalance = true; }

void RoleAttackControl::SetRoleToDeath() { inDeath = true; }

void RoleAttackControl::RoleClampToStand(bool /*isFront*/) {}

float RoleAttackControl::ShowClipLength() const {
    if (showClip.clip) return showClip.clip->length;
    // No attack clip (a template fault): the placeholder keeps playing, so time by it.
    return std::max(ActionTime(RoleAction::Attack), 0.0f);
}
