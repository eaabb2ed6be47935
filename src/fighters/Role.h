#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/anim/HumanoidBone.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/scene/AnimatorComponent.h"
#include "engine/scene/RagdollComponent.h"
#include "fighters/ColliderCheck.h"
#include "fighters/PosAndRotate.h"
#include "fighters/RoleControlHooks.h"
#include "fighters/RoleTpye.h"

/// One fighter body: an active ragdoll retargeted onto a character model chosen from a list. Built
/// once by the fight coordinator (SetRoleWithID); routes the defender's bone contacts and the balance
/// events to it, and keeps the last world pose of every bone that carries a relay.
class Role : public engine::Component {
public:
    /// The body's ragdoll (template data).
    engine::Ref<engine::RagdollComponent> ragdoll;
    /// The coordinator that built the body (it owns the body and outlives it); nullptr before.
    RoleControlBase* roleControl = nullptr;
    /// The animator on the chosen model's root, once built.
    engine::Ref<engine::AnimatorComponent> actionAnimator;
    /// Models a defender may use (template data).
    std::vector<engine::Template> roleDefenseObj;
    /// Models an attacker may use (template data).
    std::vector<engine::Template> roleAttackObj;
    /// RoleAttack or RoleDefense once built.
    RoleTpye currentRoleType = RoleTpye::NONE;
    /// Last recorded world pose of each bone that has a relay.
    std::map<engine::HumanoidBone, PosAndRotate> lastBonesPosRotate;
    /// The bone relays, in creation (muscle) order. They live on the ragdoll's bones, as long as the body.
    std::vector<ColliderCheck*> roleBones;
    /// The finishing blow has landed on this body.
    bool inDeath = false;

    /// Stores the coordinator and side, then builds the body (initRoleShow).
    void SetRoleWithID(RoleControlBase* control, int roleID, RoleTpye roleType);
    /// Builds the body: model, retargeting, relays, pose records, both ragdoll phases. Template errors
    /// are logged (lines start with "Role:") and end the step where nothing sensible can follow.
    void initRoleShow(int roleID, RoleTpye roleType);
    /// Picks the model for this level index and side (kept under the "A"/"D" preference) and
    /// instantiates it under the body; sets actionAnimator.
    void CreateRoleWithID(int roleID, RoleTpye roleType);
    /// Enables the collider of every relay's bone.
    void MakeAllBonesLive();

    /// A relay's contact: only a defender passes it on to the coordinator.
    void RoleInCollider(ColliderCheck* takeCollider, const engine::Collision& collisionNode);
    /// The relay whose object is the contact's other object, or nullptr.
    ColliderCheck* GetColliderCheckByCollision(const engine::Collision& collisionNode) const;
    /// Refreshes every pose record from its relay's current world pose.
    void RecordBonesPosRotate();
    /// A copy of the record of `bones` (the identity at the origin for a bone without a relay).
    PosAndRotate GetBonesPosAndRotateLast(engine::HumanoidBone bones) const;

    /// Balance hooks, driven by the ragdoll's events (wired in the body template).
    void RoleClampToStand(bool frontUp);
    void RoleLoseBalance();
    void RoleRegainBalance();
    /// Marks the body as dealt the finishing blow.
    void SetRoleToDeath();

    /// Preference key of the model choice for a side and level index ("A3", "D-1"); empty for other sides.
    static std::string ModelKey(RoleTpye roleType, int gameLevel);

private:
    void RetargetMuscles(const std::vector<engine::Transform*>& modelList);
};
