// The contact half of RoleControl: every contact of a defender bone is classified by the two bones and
// by how the attacker's bone was moving, counted per pair, and turned into a block, a hit on the
// defender or the counter that wins the level.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/scene/RagdollComponent.h"
#include "fighters/ColliderCheck.h"
#include "fighters/FightSpeed.h"
#include "fighters/PosAndRotate.h"
#include "fighters/Role.h"
#include "fighters/RoleAttackControl.h"
#include "fighters/RoleControl.h"
#include "fighters/RoleDefenseControl.h"

namespace {

constexpr float kDefenseUnpin = 360.0f;
constexpr float kDefenseForce = 120.0f;
constexpr float kAttackUnpin = 120.0f;
constexpr float kAttackForce = 400.0f;
/// Counted contacts of a striking bone on the defender before it is pushed.
constexpr int kHitCount = 5;
/// A bone displacement at most this long counts as no motion (world units).
constexpr float kStill = 1e-5f;
/// The direction from the attacker's spawn point to the defender.
constexpr glm::vec3 kTowardDefender{0.0f, 0.0f, -1.0f};

bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// Every muscle of `body` takes the same hit.
void HitEveryMuscle(Role& body, float unpin, const glm::vec3& force, const glm::vec3& point) {
    engine::RagdollComponent* ragdoll = body.ragdoll.Get();
    if (!ragdoll) return;
    for (ColliderCheck* relay : body.roleBones) {
        if (relay) ragdoll->Hit(relay->roleMuscle, unpin, force, point);
    }
}

/// A dying attacker is knocked out: the counter's hit below (the same as a block's) then fells it for
/// sure, where a fighter still holding on would only stagger.
void LoosenDying(engine::RagdollComponent& ragdoll) {
    if (ragdoll.IsBuilt()) ragdoll.Get().SetKnockedOut(true);
}

}  // namespace

void RoleControl::HandleRoleInCollider(ColliderCheck* defenseCheck, const engine::Collision& attackCollider) {
    // 1. Not while the player drags (or just after), nor after the counter.
    if (!inHandleCollider || inDeath) return;
    if (!defenseCheck || !attackCollider.other) return;

    // 2. Pairs already judged irrelevant.
    const int defenseId = defenseCheck->GetInstanceID();
    const int otherId = attackCollider.other->GetInstanceID();
    if (auto it = handleList.find(defenseId); it != handleList.end()) {
        if (std::find(it->second.begin(), it->second.end(), otherId) != it->second.end()) return;
    }

    // 3.-4. Relevant only between an attacker bone and an active bone of either side.
    ColliderCheck* attackCheck = roleAttackShow ? roleAttackShow->GetColliderCheckByCollision(attackCollider) : nullptr;
    bool defenseToAttack = false;
    bool attackToAttack = false;
    if (attackCheck) GetHitState(defenseCheck, attackCheck, defenseToAttack, attackToAttack);
    if (!attackCheck || (!defenseToAttack && !attackToAttack)) {
        // 13. Remembered as irrelevant for the rest of the level.
        handleList[defenseId].push_back(otherId);
        return;
    }

    // 5. The mean contact point. A report without points has none: it is ignored (neither counted nor
    // remembered), so no made-up point reaches the bodies.
    if (attackCollider.points.empty()) return;
    glm::vec3 contact(0.0f);
    for (const glm::vec3& p : attackCollider.points) contact += p;
    contact /= static_cast<float>(attackCollider.points.size());
    if (!IsFinite(contact)) return;

    // 6.-7. A bone moving away from the defender does not count (the pair stays relevant).
    const glm::vec3 move = GetMoveToward(contact, roleAttackShow.Get(), attackCheck);
    if (!IsFinite(move)) return;
    // A bone that did not move has no direction. Its recomputed pose differs from the record by rounding
    // only (~1e-8), so "still" is the same 1e-5 below which the push direction is zero, not 1e-15.
    const float lengths = std::sqrt(glm::dot(move, move) * glm::dot(kTowardDefender, kTowardDefender));
    // The angle exceeds 90 degrees exactly when the cosine is negative.
    if (lengths > kStill && glm::dot(move, kTowardDefender) / lengths < 0.0f) return;

    // 8. Only while the attack is under way.
    if (fightState != FightState::fightDoing) return;

    // 9. Count the pair.
    const int count = ++takeHitList[defenseId][otherId];
    if (defenseToAttack && !attackToAttack) counterPairs_.insert({defenseId, otherId});

    // 10. Every counted contact vibrates: harder for the controlled limb on a non-striking bone.
    PhoneVibration(defenseToAttack && !attackToAttack ? "1" : "0");

    // 11. The outcome.
    const glm::vec3 dir = glm::length(move) > kStill ? glm::normalize(move) : glm::vec3(0.0f);
    const char* outcome = nullptr;
    if (defenseToAttack && attackToAttack) {
        // Block: the controlled limb meets a striking bone; decided on the first counted contact.
        DefenseHitHandle(contact, dir);
        AttackHitHandle(contact, -dir, false);
        fightState = FightState::fightCollider;
        outcome = "block";
    } else if (attackToAttack) {
        // Hit: a striking bone keeps touching another defender bone.
        if (count < kHitCount) return;
        DefenseHitHandle(contact, dir);
        fightState = FightState::fightCollider;
        needPushTime = needPushTime / 2;
        outcome = "hit";
    } else {
        // Counter: the controlled limb pressed long enough on a bone that does not strike.
        if (count < needPushTime) return;
        inDeath = true;
        // A pressed bone that did not move gives no direction, and a push of zero force would leave the
        // attacker standing to attack again: the counter then pushes it straight back, away from the
        // defender, so it is knocked down for good.
        AttackHitHandle(contact, glm::length(dir) > 0.0f ? -dir : -kTowardDefender, true);
        // Owned by the host (it outlives the scene); the handles make it a no-op if the scene went away.
        engine::Ref<RoleControl> self(this);
        engine::Ref<RoleDefenseControl> defense = roleDefenseControl;
        DelayCall(
            0.8f,
            [self, defense]() {
                if (!self || !defense) return;
                defense->SetRoleWin([self]() {
                    if (self) self->LevelFinish();
                });
            },
            nullptr, *this);
        fightState = FightState::fightCollider;
        outcome = "counter";
    }

    // 12. The rest of the attack hurries; the play screen closes the touch and counts the attempt.
    if (roleAttackControl) roleAttackControl->SetFightSpeed(FightSpeed::InCollider);
    ReportResolved(outcome);
    if (onImpact) onImpact(outcome, contact, glm::length(move));
    takeHitList.clear();
    counterPairs_.clear();
}

float RoleControl::CounterProgress() const {
    int best = 0;
    for (const auto& [defenseId, otherId] : counterPairs_) {
        auto pairs = takeHitList.find(defenseId);
        if (pairs == takeHitList.end()) continue;
        if (auto n = pairs->second.find(otherId); n != pairs->second.end()) best = std::max(best, n->second);
    }
    if (best <= 0) return 0.0f;
    // After four hits one counted contact wins: any count is the whole way.
    if (needPushTime <= 0) return 1.0f;
    return std::min(1.0f, static_cast<float>(best) / static_cast<float>(needPushTime));
}

void RoleControl::GetHitState(ColliderCheck* defenseCheck, ColliderCheck* attackCheck, bool& defenseToAttack,
                              bool& attackToAttack) {
    defenseToAttack = false;
    attackToAttack = false;
    if (defenseCheck && roleDefenseControl) {
        engine::HumanoidBone controlled = engine::HumanoidBone::RightLittleDistal;  // no relay carries it
        switch (roleDefenseControl->moveBoneItem) {
            case MoveBoneItem::BoneFoot:
                controlled = engine::HumanoidBone::LeftFoot;
                break;
            case MoveBoneItem::BoneHand:
                controlled = engine::HumanoidBone::LeftHand;
                break;
            case MoveBoneItem::NONE:
                break;
        }
        defenseToAttack = defenseCheck->currentBones == controlled;
    }
    if (attackCheck && roleAttackControl) {
        const auto& bones = roleAttackControl->showClip.attackBones;
        attackToAttack = std::find(bones.begin(), bones.end(), attackCheck->currentBones) != bones.end();
    }
}

glm::vec3 RoleControl::GetMoveToward(glm::vec3 contactPos, Role* checkRole, ColliderCheck* colliderCheck) {
    if (!checkRole || !colliderCheck) return glm::vec3(0.0f);
    const PosAndRotate record = checkRole->GetBonesPosAndRotateLast(colliderCheck->currentBones);
    const engine::Transform& bone = colliderCheck->transform();
    // Where the contact point sat on the bone at the last record, against where it is now.
    const glm::vec3 local = bone.InverseTransformPoint(contactPos) * bone.LocalScale();
    return contactPos - (record.Pos + record.Rotate * local);
}

void RoleControl::DefenseHitHandle(glm::vec3 fromPos, glm::vec3 hitForce) {
    if (roleDefenseShow) HitEveryMuscle(*roleDefenseShow, kDefenseUnpin, hitForce * kDefenseForce, fromPos);
}

void RoleControl::AttackHitHandle(glm::vec3 fromPos, glm::vec3 hitForce, bool isDeath) {
    if (!roleAttackShow) return;
    if (isDeath) {
        if (roleAttackControl) roleAttackControl->SetRoleToDeath();
        roleAttackShow->SetRoleToDeath();
        if (roleAttackShow->ragdoll) LoosenDying(*roleAttackShow->ragdoll);
    }
    HitEveryMuscle(*roleAttackShow, kAttackUnpin, hitForce * kAttackForce, fromPos);
}
