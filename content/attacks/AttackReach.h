#pragma once

#include <glm/vec3.hpp>

#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonPose.h"
#include "fighters/ActionClip.h"

namespace content {

/// The space a standing defender at the origin takes up (a box, metres, world frame).
struct DefenderVolume {
    glm::vec3 min{-0.175f, 0.1f, -0.125f};
    glm::vec3 max{0.175f, 1.8f, 0.125f};
};

/// What sampling an attack from its attack position found.
struct AttackReach {
    bool reached = false;         ///< a striking bone's segment touched the defender's volume
    float first = 0.0f;           ///< clip fraction of the first touch (valid when reached)
    float last = 0.0f;            ///< clip fraction of the last touch
    float trunkClearance = 0.0f;  ///< smallest gap between the attacker's trunk (hips to head) and the volume, m
    float earlyGap = 0.0f;        ///< smallest gap between a striking bone and the defender's posed body up to
                                  ///< `earlyUntil`, m (a large number without defender poses)
    float earlyLimbGap = 0.0f;    ///< the same for any attacker bone against the defender's left hand and foot
                                  ///< (the limbs the player poses: once picked they block and counter on touch)
};

/// Samples an attack's clip over its length with the attacker's root at (0, 0, rootZ) facing -z, and
/// tests each striking bone's segment (bone to child, hands and feet to their tips, with the ragdoll's
/// capsule radius) against the defender's volume.
struct AttackReachJob {
    const engine::Skeleton* skeleton = nullptr;  ///< not owned
    const ActionClip* attack = nullptr;          ///< not owned; clip set
    float rootZ = 0.0f;                          ///< world z of the attacker's root
    DefenderVolume volume;
    int samples = 150;  ///< evenly spaced samples, ends included
    /// World poses of the defender (same skeleton, standing at the origin facing +z) that the striking bones
    /// must keep clear of from the start of the clip to `earlyUntil` (a fraction): the ready stance and the
    /// slow start before the player can touch. Not owned; empty: not checked.
    std::vector<const engine::WorldPose*> defenderPoses;
    float earlyUntil = 0.0f;
    AttackReach* output = nullptr;  ///< not owned

    /// True when the pointers are set, the clip is set and samples >= 2.
    bool Validate() const;
    /// Fills the output; false when Validate fails.
    bool Run() const;
};

}  // namespace content
