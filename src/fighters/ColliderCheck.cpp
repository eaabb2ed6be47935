/*
 * Ties one physical bone to its fighter body and forwards the bone's continuing contacts there.
 * Registration stores the body and muscle index and derives the humanoid bone from the object's
 * name; before it, contacts are dropped because no body is set.
 */
#include "fighters/ColliderCheck.h"

#include <array>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "fighters/Role.h"

using engine::HumanoidBone;

void ColliderCheck::RegCurrentRole(Role* role, int muscle) {
    currentRole = role;
    roleMuscle = muscle;
    // The object needs its final name by now, since a later rename leaves currentBones unchanged.
    currentBones = GetBodyBones(gameObject().name);
}

HumanoidBone ColliderCheck::GetBodyBones(const std::string& name) {
    // Exact, case-sensitive: these are the physical bone names of the body template.
    static const std::array<std::pair<const char*, HumanoidBone>, 16> kTable = {{
        {"DEF.hips", HumanoidBone::Hips},
        {"DEF.leg.L", HumanoidBone::LeftUpperLeg},
        {"DEF.leg.R", HumanoidBone::RightUpperLeg},
        {"DEF.shin.L", HumanoidBone::LeftLowerLeg},
        {"DEF.shin.R", HumanoidBone::RightLowerLeg},
        {"DEF.foot.L", HumanoidBone::LeftFoot},
        {"DEF.foot.R", HumanoidBone::RightFoot},
        {"DEF.spine.02", HumanoidBone::Spine},
        {"DEF.spine.01", HumanoidBone::Chest},
        {"DEF.head", HumanoidBone::Head},
        {"DEF.arm.L", HumanoidBone::LeftUpperArm},
        {"DEF.arm.R", HumanoidBone::RightUpperArm},
        {"DEF.forarm.L", HumanoidBone::LeftLowerArm},
        {"DEF.forarm.R", HumanoidBone::RightLowerArm},
        {"DEF.hand.L", HumanoidBone::LeftHand},
        {"DEF.hand.R", HumanoidBone::RightHand},
    }};
    for (const auto& [boneName, bone] : kTable) {
        if (name == boneName) return bone;
    }
    engine::Log("ERROR:____________________" + name);
    // No table entry maps to Neck, so it marks an unmatched name; two such bones in one body would
    // share a single pose record in Role.
    return HumanoidBone::Neck;
}

void ColliderCheck::OnCollisionStay(const engine::Collision& collision) {
    // Role passes the contact on only for a defender that has a coordinator.
    if (currentRole) currentRole->RoleInCollider(this, collision);
}
