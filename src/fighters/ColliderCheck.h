#pragma once

#include <string>

#include "engine/anim/HumanoidBone.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Role;

/// The contact relay on one physical bone of a fighter body: knows its body, its humanoid bone and
/// its ragdoll muscle, and hands every contact of its bone to the body.
class ColliderCheck : public engine::Component {
public:
    /// The body this bone belongs to (set by RegCurrentRole; the body outlives its bones).
    engine::Ref<Role> currentRole;
    /// The humanoid bone this physical bone stands for.
    engine::HumanoidBone currentBones = engine::HumanoidBone::Neck;
    /// Index of the ragdoll muscle whose joint object carries this relay; -1 before registration.
    int roleMuscle = -1;

    /// Binds the relay to its body and muscle; the bone comes from this object's name.
    void RegCurrentRole(Role* role, int muscle);
    /// The bone a physical bone name stands for; unknown names log and give the neck.
    static engine::HumanoidBone GetBodyBones(const std::string& name);

    void OnCollisionStay(const engine::Collision& collision) override;
};
