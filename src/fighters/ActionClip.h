#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/Clip.h"
#include "engine/anim/HumanoidBone.h"

/// The ready stance the attacker takes before an attack; values outside 0..2 take none.
enum class ActionReady : int {
    ReadyStand = 0,  ///< upright guard ("AttackIdle")
    ReadyDun = 1,    ///< crouch ("AttackIdleDun")
    ReadyLower = 2,  ///< low, bent-forward guard ("AttackIdleLower")
};

/// One attack of the attacker's catalogue.
struct ActionClip {
    std::shared_ptr<const engine::Clip> clip;           ///< the attack animation; its name is unique in the catalogue
    ActionReady actionReady = ActionReady::ReadyStand;  ///< stance taken before the attack
    std::vector<engine::HumanoidBone> attackBones;      ///< the attacker's bones that strike in this attack
    float moveFrontLength = 0.0f;                       ///< world units stepped toward the defender before attacking
};

/// The attacker's action names, which are also its animator state tags.
struct RoleAction {
    static constexpr std::string_view AttackWalk = "AttackWalk";
    static constexpr std::string_view AttackWalkBack = "AttackWalkBack";
    static constexpr std::string_view AttackIdle = "AttackIdle";
    static constexpr std::string_view AttackIdleDun = "AttackIdleDun";
    static constexpr std::string_view AttackIdleLower = "AttackIdleLower";
    static constexpr std::string_view Attack = "Attack";
    static constexpr std::string_view walk = "Walk";
    static constexpr std::string_view trunRight = "TrunRight";
    static constexpr std::string_view trunLeft = "TrunLeft";
    static constexpr std::string_view trunBack = "TrunBack";
    /// A random show move; show states themselves are tagged with their clip's name, "0" to "9".
    static constexpr std::string_view Show = "";
    static constexpr std::string_view Idle = "Idle";
    static constexpr std::string_view IdleBegin = "IdleBegin";
};
