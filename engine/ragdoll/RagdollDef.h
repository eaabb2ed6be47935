#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/ColliderDef.h"

namespace engine {

/// One muscle: a physical bone (body + capsule + joint to its parent) that follows one target bone.
/// "Figure space" is the target root's frame at the first initialisation phase (x right, y up, z forward).
struct MuscleDef {
    std::string name;       ///< physical bone name, e.g. "DEF.shin.L"
    int parent = -1;        ///< index of the parent muscle (earlier in the list); -1 for the root
    uint64_t userData = 0;  ///< caller's owner id for the bone's body (reported with contacts)

    // Capsule: a segment from the bone origin + startOffset to endMuscle's origin (or origin + endOffset,
    // or the parent's direction continued by leafLength), fitted in the first initialisation phase.
    float radius = 0.05f;         ///< metres
    int endMuscle = -1;           ///< muscle whose target origin ends the segment; -1: use endOffset/leafLength
    glm::vec3 startOffset{0.0f};  ///< figure space, from the bone origin
    glm::vec3 endOffset{0.0f};    ///< figure space, from the bone origin (when endMuscle is -1)
    float leafLength = 0.0f;      ///< when endMuscle is -1 and endOffset is zero: continue the parent's direction

    float mass = 1.0f;                             ///< kilograms
    glm::vec3 hingeAxis{1.0f, 0.0f, 0.0f};         ///< figure space; the joint's wide axis (z), twist is the segment
    glm::vec3 angularLow{-30.0f, -30.0f, -45.0f};  ///< degrees: twist, narrow swing (±90 max), hinge
    glm::vec3 angularHigh{30.0f, 30.0f, 45.0f};    ///< degrees
    float maxTorque = 100.0f;                      ///< N·m at muscle weight 1: the muscle's strength
    float pinWeight = 1.0f;                        ///< per-muscle multiplier of the pin (position) strength, 0..1
    float muscleWeight = 1.0f;                     ///< per-muscle multiplier of the muscle (rotation) strength, 0..1
    bool continuousCollision = false;              ///< CCD for fast thin limbs (hands, forearms, feet, shins)
    PhysicsMaterial material{.friction = 0.6f, .bounciness = 0.0f};
};

/// Tuning of following, balance and recovery; defaults suit a ~70 kg human at a 0.02 s step.
struct RagdollTuning {
    float pinFrequency = 4.0f;          ///< Hz of the implicit position PD
    float pinDamping = 1.0f;            ///< damping ratio of the pin
    float maxPinAcceleration = 150.0f;  ///< m/s² (and rad/s² for the root's rotation pin)
    float muscleTimeConstant = 0.04f;   ///< s: a muscle closes its angle error at error/τ rad/s
    float maxMuscleSpeed = 20.0f;       ///< rad/s cap of a muscle's target velocity (no jitter on impacts)
    float jointFriction = 2.0f;         ///< N·m held by limp joints (unpinned and dead)
    /// A hit's unpin amount / this = pin weight lost by the hit muscle. A hard hit (unpin 120, 400 N on
    /// every muscle) fells a fighter standing at ease; a braced one (attacking) withstands it.
    float collisionResistance = 150.0f;
    float unpinSpread = 0.5f;                 ///< share of that loss reaching the hit muscle's parent and children
    float regainPinSpeed = 1.5f;              ///< pin weight per second regained while puppet
    float knockOutDistance = 0.15f;           ///< m: root or chest this far from its target loses balance
    float bracedResistanceScale = 2.0f;       ///< collision resistance multiplier while braced
    float bracedDistance = 0.25f;             ///< m: knock-out distance while braced
    float knockedOutResistanceScale = 0.05f;  ///< collision resistance multiplier while knocked out
    float knockedOutDistance = 0.05f;         ///< m: knock-out distance while knocked out (any real push fells it)
    float unpinnedMuscleWeight = 0.3f;        ///< muscle weight while off balance
    float getUpDelay = 0.5f;                  ///< s the root must stay still before getting up
    float stillSpeed = 0.3f;                  ///< m/s below which the root counts as still
    float stillAngularSpeed = 1.0f;           ///< rad/s below which the root counts as still
    float getUpMuscleTime = 0.3f;             ///< s for muscles to go from unpinned weight to 1
    float getUpPinSpeed = 0.7f;               ///< pin weight per second during get-up
    float getUpResistanceScale = 2.0f;        ///< collision resistance multiplier during get-up
    float regainDistance = 0.12f;             ///< m: get-up ends when the root is this close with full pins
    float deadMuscleWeight = 0.0f;            ///< muscle weight of a dead body (0 is limp)
    float drag = 0.05f;                       ///< linear drag of every bone, 1/s
    float angularDrag = 0.1f;                 ///< angular drag of every bone, 1/s
};

/// Everything the ragdoll is built from.
struct RagdollDef {
    std::vector<MuscleDef> muscles;  ///< muscle 0 is the root (no joint); parents come before children
    int layer = 0;                   ///< collision layer of every bone
    uint32_t group = 0;              ///< self-collision group; give each fighter its own non-zero id
    bool selfCollision = false;      ///< bones of one ragdoll touch each other (jointed pairs never do)
    int chestMuscle = -1;            ///< muscle watched with the root for balance and face-up tests; -1: none
    RagdollTuning tuning;
};

}  // namespace engine
