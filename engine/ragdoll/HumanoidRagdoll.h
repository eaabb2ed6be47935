#pragma once

#include <array>
#include <string_view>

#include "engine/ragdoll/RagdollDef.h"

namespace engine {

/// The sixteen muscles of the standard humanoid fighter, in ragdoll order (parents first).
enum HumanoidMuscle : int {
    kHumanoidHips,
    kHumanoidLegL,
    kHumanoidLegR,
    kHumanoidShinL,
    kHumanoidShinR,
    kHumanoidFootL,
    kHumanoidFootR,
    kHumanoidSpine,
    kHumanoidChest,
    kHumanoidHead,
    kHumanoidArmL,
    kHumanoidArmR,
    kHumanoidForearmL,
    kHumanoidForearmR,
    kHumanoidHandL,
    kHumanoidHandR,
    kHumanoidMuscleCount,
};

/// Physical bone names, indexed by HumanoidMuscle ("DEF.spine.02" is the spine, "DEF.spine.01" the chest).
inline constexpr std::array<std::string_view, kHumanoidMuscleCount> kHumanoidMuscleNames = {
    "DEF.hips",     "DEF.leg.L",    "DEF.leg.R",    "DEF.shin.L", "DEF.shin.R", "DEF.foot.L",
    "DEF.foot.R",   "DEF.spine.02", "DEF.spine.01", "DEF.head",   "DEF.arm.L",  "DEF.arm.R",
    "DEF.forarm.L", "DEF.forarm.R", "DEF.hand.L",   "DEF.hand.R"};

/// Options of the humanoid definition.
struct HumanoidRagdollOptions {
    float totalMass = 70.0f;  ///< kg, spread in human proportions
    float strength = 1.0f;    ///< scales every muscle's torque cap
    int layer = 0;
    uint32_t group = 0;  ///< self-collision group (one per fighter)
    bool selfCollision = false;
};

/// A ragdoll definition for a human figure: masses, capsule radii, joint limits (widened for fighting
/// moves) and muscle strengths. Capsule lengths are fitted to the target skeleton by Ragdoll::Initiate.
[[nodiscard]] RagdollDef MakeHumanoidRagdollDef(const HumanoidRagdollOptions& options = {});

}  // namespace engine
