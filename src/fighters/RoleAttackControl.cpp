// The attacker's actions: wiring the animator, the state callbacks and the sequencing of idling, show
// moves, pacing loops, the ready stance and the attack.
#include "fighters/RoleAttackControl.h"
#include "fighters/RoleControl.h"

#include "engine/anim/Animator.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/AnimatorComponent.h"
#include "fighters/AttackActionControl.h"
#include "util/Tools.h"

// The clip is chosen before anything is wired, so showClip already holds the level's attack even
// when animator is null and the call stops there. After an early return here roleAnimator keeps
// its old value; if that is null, Anim() yields null and requests for actions are dropped.
void RoleAttackControl::RegRoleAnimator(engine::AnimatorComponent* animator, RoleControl* control, int clipType,
                                        int clipID) {
    // A bad action ID is a level-data error: the attacker is left unwired rather than guessed at.
    if (!GetAnimatorClip(clipType, clipID) || !animator) return;
    roleAnimator = animator;
    roleControl = control;
    roleShowTrans = &animator->transform();

    engine::Animator& anim = animator->GetAnimator();
    // Without a controller there is nothing to override: the references above stay set, but no
    // relay is hooked up and actionTakeTime is not filled.
    if (!anim.GetController()) return;
    animatorOverrideController = std::make_shared<engine::AnimatorOverrideController>(anim.GetController());
    anim.SetController(animatorOverrideController);
    animatorOverrideController->SetOverride("Attack", showClip.clip);

    // The relay watches every state of the attacker's layer; the template's animator may carry it already.
    auto* relay = anim.GetBehaviour<AttackActionControl>();
    if (!relay) relay = anim.AddBehaviour(std::make_unique<AttackActionControl>());
    // The relay belongs to the animator and can outlive this component, so its callbacks hold a
    // Ref and test it on each call instead of capturing this.
    engine::Ref<RoleAttackControl> self(this);
    relay->enterCall = [self](const engine::AnimatorStateInfo& info) {
        if (self) self->actionBeginCall(info);
    };
    relay->updateCall = [self](const engine::AnimatorStateInfo& info) {
        if (self) self->actionUpdateCall(info);
    };
    relay->finishCall = [self](const engine::AnimatorStateInfo& info) {
        if (self) self->actionFinishCall(info);
    };

    actionTakeTime.clear();
    const std::string attackName = showClip.clip ? showClip.clip->name : std::string();
    for (const std::shared_ptr<const engine::Clip>& clip : animatorOverrideController->GetClips()) {
        // States are looked up by tag, and the attack state is tagged "Attack" whatever the clip's
        // own name is. A level attack clip of 2.4 s is therefore stored as ("Attack", 2.4), the
        // key that ShowClipLength and the root motion ask for.
        std::string key = clip->name == attackName ? std::string("Attack") : clip->name;
        // Clip names are distinct by template rule; should two collide, the first keeps the key.
        if (ActionTime(key) >= 0.0f) continue;
        actionTakeTime.emplace_back(std::move(key), clip->length);
    }
}

// An out-of-range type takes tipClip and ignores clipIndex. For a valid type the index is checked
// first, so an empty table rejects even index 0 and showClip keeps its old value.
bool RoleAttackControl::GetAnimatorClip(int clipType, int clipIndex) {
    const std::vector<ActionClip>* table = nullptr;
    switch (clipType) {
        case 0:
            table = &animationElbowClip;
            break;
        case 1:
            table = &animationHandDownClip;
            break;
        case 2:
            table = &animationHandDunClip;
            break;
        case 3:
            table = &animationHandMidClip;
            break;
        case 4:
            table = &animationHandTopClip;
            break;
        case 5:
            table = &animationHandClip;
            break;
        case 6:
            table = &animationLegDownClip;
            break;
        case 7:
            table = &animationLegDunClip;
            break;
        case 8:
            table = &animationLegJumpClip;
            break;
        case 9:
            table = &animationLegMidClip;
            break;
        case 10:
            table = &animationLegTopClip;
            break;
        default:
            showClip = tipClip;
            return true;
    }
    if (clipIndex < 0 || clipIndex >= static_cast<int>(table->size())) return false;
    showClip = (*table)[static_cast<std::size_t>(clipIndex)];
    return true;
}

// An empty result is not an error: SetNextAction sends it to its last branch, which returns the
// attacker to idling.
std::string RoleAttackControl::GetActionTag(const engine::AnimatorStateInfo& stateInfo) const {
    for (const auto& [tag, length] : actionTakeTime) {
        if (stateInfo.IsTag(tag)) return tag;
    }
    return {};
}

// On entry the previous state is usually still blending out, so only NextStateTag changes here,
// and the root keeps following CurrentStateTag until actionFinishCall switches it.
void RoleAttackControl::actionBeginCall(const engine::AnimatorStateInfo& stateInfo) {
    BeginNextStateTime = engine::Time::GameTime();
    NextStateTag = GetActionTag(stateInfo);
    // The root stops following the attack as soon as its follow-up starts.
    if (NextStateTag == RoleAction::IdleBegin) CurrentStateTag = RoleAction::IdleBegin;
    // This must come before the motion targets are computed: it advances roleStateID, from which
    // CalActionPosAndRotate picks the direction of a walk.
    SetNextAction(NextStateTag);
    // ReCalRotatePos starts out true, because the first state has no predecessor whose exit could
    // set its targets. RoleLostBalance raises it again to force a fresh path.
    if (ReCalRotatePos) {
        CurrentStateTag = NextStateTag;
        CalActionPosAndRotate(CurrentStateTag);
        ReCalRotatePos = false;
    }
}

void RoleAttackControl::actionFinishCall(const engine::AnimatorStateInfo& stateInfo) {
    const float now = engine::Time::GameTime();
    CurrentStateTime = now;
    // The lag is how long both states overlapped. Entered at 10.0 and left at 10.2 gives 0.2 s,
    // and actionUpdateCall shortens the motion by 1.5 times that, 0.3 s.
    StateTimeLag = now - BeginNextStateTime;
    CurrentStateTag = NextStateTag;
    // stateInfo is the state being left, while CurrentStateTag already names the one that follows
    // it.
    if (!stateInfo.IsTag(CurrentStateTag)) {
        CalActionPosAndRotate(CurrentStateTag);
        ReCalRotatePos = false;
    } else {
        // Left a state for one with the same tag: its targets are computed when the next one is entered.
        ReCalRotatePos = true;
    }
}

// Runs on entry, so the follow-up is requested while the entered state is still playing.
// roleStateID tells apart states that share a tag, such as the first and last turn of a loop.
void RoleAttackControl::SetNextAction(std::string_view actionTag) {
    if (actionTag == RoleAction::Idle) {
        ToDoAction();
    } else if (actionTag == RoleAction::IdleBegin) {
        // The attack is over; the coordinator hears of it through the root motion's targets.
    } else if (actionTag == RoleAction::Attack) {
        // Slows the clip to last 15 s (a 3 s clip plays at speed 0.2), schedules the coordinator's
        // fight action and starts the mid-fight timer.
        SetFightSpeed(FightSpeed::BeginFight);
        // Set at once, without waiting for the stance to be left, so that actionUpdateCall stops
        // moving the root.
        CurrentStateTag = RoleAction::Attack;
    } else if (actionTag == RoleAction::AttackWalk) {
        roleStateID = RolePace::kNone;
    } else if (actionTag == RoleAction::AttackIdle || actionTag == RoleAction::AttackIdleDun ||
               actionTag == RoleAction::AttackIdleLower) {
        ShowRoleAction(RoleAction::Attack);
    } else if (actionTag == RoleAction::trunRight) {
        // The right loop turns right twice: value 1 means the closing turn, so idle follows; value
        // 5 means the opening turn, so the walk out follows.
        if (roleStateID == RolePace::kRightWalkBack) {
            ShowRoleAction(RoleAction::Idle);
        } else if (roleStateID == RolePace::kRightChosen) {
            roleStateID = RolePace::kRightTurnOut;
            ShowRoleAction(RoleAction::walk);
        }
    } else if (actionTag == RoleAction::trunLeft) {
        if (roleStateID == RolePace::kLeftWalkBack) {
            ShowRoleAction(RoleAction::Idle);
        } else if (roleStateID == RolePace::kLeftChosen) {
            roleStateID = RolePace::kLeftTurnOut;
            ShowRoleAction(RoleAction::walk);
        }
    } else if (actionTag == RoleAction::walk) {
        // The remainder matches both loops at once: 4 on the right and 14 on the left.
        if (roleStateID % RolePace::kLoopSpan == RolePace::kTurnOut) {
            roleStateID = roleStateID - 1;  // kTurnOut -> kWalkOut in the same loop
            ShowRoleAction(RoleAction::trunBack);
        } else if (roleStateID == RolePace::kRightTurnBack) {
            roleStateID = RolePace::kRightWalkBack;
            ShowRoleAction(RoleAction::trunRight);
        } else if (roleStateID == RolePace::kLeftTurnBack) {
            roleStateID = RolePace::kLeftWalkBack;
            ShowRoleAction(RoleAction::trunLeft);
        }
    } else if (actionTag == RoleAction::trunBack) {
        // Integer division keeps the loop's base: 13 becomes 10 + 2 = 12, and 3 becomes 0 + 2 = 2.
        roleStateID = (roleStateID / RolePace::kLoopSpan) * RolePace::kLoopSpan + RolePace::kTurnBack;
        ShowRoleAction(RoleAction::walk);
    } else {
        // "AttackWalkBack", show moves, untagged states: back to idling.
        roleStateID = RolePace::kNone;
        ShowRoleAction(RoleAction::Idle);
    }
}

void RoleAttackControl::ShowRoleAction(std::string_view actionTag) {
    engine::Animator* anim = Anim();
    if (!anim) return;
    // Integer parameters keep their value, so an earlier show move is withdrawn before any new
    // request.
    anim->SetInteger("Show", -1);
    if (actionTag == RoleAction::trunLeft) {
        anim->SetBool("Walk", false);
        anim->SetTrigger("TrunLeft90");
    } else if (actionTag == RoleAction::trunRight) {
        anim->SetBool("Walk", false);
        anim->SetTrigger("TrunRight90");
    } else if (actionTag == RoleAction::trunBack) {
        anim->SetBool("Walk", true);
        anim->SetTrigger("Trun180");
    } else if (actionTag == RoleAction::walk) {
        anim->SetBool("Walk", true);
    } else if (actionTag == RoleAction::Idle) {
        anim->SetBool("Walk", false);
    } else if (actionTag == RoleAction::Show) {
        anim->SetInteger("Show", Tools::NewRandom().Range(0, 10));
    } else if (actionTag == RoleAction::Attack || actionTag == RoleAction::AttackWalk ||
               actionTag == RoleAction::AttackWalkBack || actionTag == RoleAction::AttackIdle ||
               actionTag == RoleAction::AttackIdleDun || actionTag == RoleAction::AttackIdleLower) {
        // The tag doubles as the trigger name, so the controller's parameters must be spelled
        // exactly like these tags.
        anim->SetTrigger(actionTag);
    }
}

void RoleAttackControl::ToDoAction() {
    if (ReadyFinishCallBack) {
        // Measured from startPos, not from the current root, so earlier pacing cannot shift the
        // goal. With startPos.z 4, moveFrontLength 1.5 and moveLengthIndex 0.25 the target z is
        // 2.25.
        roleAttackPos = startPos + glm::vec3(0.0f, 0.0f, -1.0f) * (showClip.moveFrontLength + moveLengthIndex);
        StartRoutine(CheckRoleToAttack());
        return;
    }
    // One roll splits the idle choices: below 45 a show move, 45 to below 80 a pacing loop, the
    // rest a wait. A roll of 62 paces, except on the first decision, which is forced to a show
    // move.
    const double r = Tools::NewRandom().Unit() * 100.0;
    if (r < 45.0 || inFirstTime) {
        ShowRoleAction(RoleAction::Show);
    } else if (r < 80.0) {
        ChangeRoleToWalk();
    } else {
        // Waits 0.5 to 1 s and then decides again by itself, since the attacker stays in Idle and
        // no state entry would trigger the next decision. If the ready callback was set meanwhile,
        // that decision starts the approach.
        const float delay = static_cast<float>(0.5 + 0.5 * Tools::NewRandom().Unit());
        engine::Ref<RoleAttackControl> self(this);
        DelayOnHub(delay, [self] {
            if (self) self->ToDoAction();
        });
    }
    inFirstTime = false;
}

void RoleAttackControl::ChangeRoleToWalk() {
    const int a = Tools::NewRandom().Range(0, 100);
    if (a > 50) {
        // Stored before the turn is requested, because SetNextAction reads it when the turn state
        // is entered.
        roleStateID = RolePace::kRightChosen;
        ShowRoleAction(RoleAction::trunRight);
    } else {
        roleStateID = RolePace::kLeftChosen;
        ShowRoleAction(RoleAction::trunLeft);
    }
}

void RoleAttackControl::ToFight() {
    switch (showClip.actionReady) {
        case ActionReady::ReadyStand:
            ShowRoleAction(RoleAction::AttackIdle);
            break;
        case ActionReady::ReadyDun:
            ShowRoleAction(RoleAction::AttackIdleDun);
            break;
        case ActionReady::ReadyLower:
            ShowRoleAction(RoleAction::AttackIdleLower);
            break;
        default:
            break;  // no such stance: the attacker never attacks
    }
}

void RoleAttackControl::RoleWaitRight() { ShowRoleAction(RoleAction::Idle); }

void RoleAttackControl::ToReadyFightCal(std::function<void()> readyFinishCall) {
    // Setting it starts nothing by itself; the next idle decision sees it and approaches. It stays
    // set after being invoked, so later idles approach too, until an empty function is passed.
    ReadyFinishCallBack = std::move(readyFinishCall);
}

void RoleAttackControl::MoveToFightPos() {
    if (ReadyFinishCallBack) ReadyFinishCallBack();
}

float RoleAttackControl::ActionTime(std::string_view tag) const {
    for (const auto& [key, length] : actionTakeTime) {
        if (key == tag) return length;
    }
    // Negative means absent, so a clip of length 0 still counts as a known key.
    return -1.0f;
}

void RoleAttackControl::DelayOnHub(float seconds, std::function<void()> call) {
    // Owned by the host, which outlives the scene; a bare attacker (no coordinator) waits on itself.
    if (roleControl) {
        roleControl->DelayCall(seconds, std::move(call), nullptr, *this);
    } else {
        Invoke(seconds, std::move(call));
    }
}

engine::Animator* RoleAttackControl::Anim() const { return roleAnimator ? &roleAnimator->GetAnimator() : nullptr; }
