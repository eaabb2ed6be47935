// Following the target (pins and muscles), hits and the balance states.
#include "engine/ragdoll/Ragdoll.h"

#include <algorithm>
#include <cmath>

#include "engine/ragdoll/MuscleDrive.h"

namespace engine {

namespace {

bool IsFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Pose& p) {
    return IsFinite(p.position) && std::isfinite(p.rotation.x) && std::isfinite(p.rotation.y) &&
           std::isfinite(p.rotation.z) && std::isfinite(p.rotation.w);
}

glm::vec3 ClampLength(glm::vec3 v, float maxLength) {
    const float length = glm::length(v);
    return length > maxLength && length > 0.0f ? v * (maxLength / length) : v;
}

}  // namespace

// Velocities are differences against the stored target: 0.03 m moved in dt = 0.015 gives 2 m/s. If
// the span and the muscle list differ in size, the surplus is ignored. A skipped pose keeps the
// muscle's old velocities as well as its old target.
void Ragdoll::SetTargetPoses(std::span<const Pose> poses, float dt) {
    const size_t count = std::min(poses.size(), muscles_.size());
    for (size_t i = 0; i < count; ++i) {
        if (!IsFinite(poses[i])) continue;  // a broken frame keeps the last good target
        MuscleState& s = muscles_[i];
        const Pose next{poses[i].position, glm::normalize(poses[i].rotation)};
        if (dt > 0.0f) {
            s.targetVelocity = (next.position - s.target.position) / dt;
            s.targetAngularVelocity = AngularVelocityBetween(s.target.rotation, next.rotation, dt);
        } else {
            s.targetVelocity = s.targetAngularVelocity = glm::vec3(0.0f);
        }
        // Stored last, because the differences above still need the previous pose.
        s.target = next;
    }
}

// The next SetTargetPoses with dt > 0 measures its velocity from the pose set here.
void Ragdoll::SetTargetPose(int i, const Pose& pose) {
    if (i < 0 || i >= MuscleCount() || !IsFinite(pose)) return;
    muscles_[size_t(i)].target = {pose.position, glm::normalize(pose.rotation)};
}

// The state's share, the master weight and the muscle's own weight multiply: hitPin 0.5, master 1
// and pinWeight 0.8 give 0.4. The index is not checked here, so callers pass a valid one.
float Ragdoll::PinWeight(int i) const {
    const MuscleState& s = muscles_[size_t(i)];
    float state = 0.0f;
    switch (state_) {
        case RagdollState::Puppet:
            state = s.hitPin;
            break;
        case RagdollState::GetUp:
            // The smaller value wins, so a hit during get-up still loosens its muscle, and an
            // unhurt muscle cannot run ahead of the ramp.
            state = std::min(s.hitPin, getUpPin_);
            break;
        case RagdollState::Unpinned:
        case RagdollState::Dead:
            state = 0.0f;
            break;
    }
    return std::clamp(state * masterPin_ * def_.muscles[size_t(i)].pinWeight, 0.0f, 1.0f);
}

// Measures between centres of mass, not bone origins. UpdateState uses it for the chest as well as
// for the root.
float Ragdoll::RootDistance(int i) const {
    const MuscleState& s = muscles_[size_t(i)];
    const Pose target = BodyTargetPose(i);
    const glm::vec3 targetCom = target.position + target.rotation * s.capsule.centre;
    return glm::length(world_.GetCentreOfMass(s.body) - targetCom);
}

// The state is updated first so that Drive already works with the weights of a state entered in
// this step.
void Ragdoll::FixedUpdate() {
    if (!built_) return;
    const float h = world_.FixedStep();
    UpdateState(h);
    Drive(h);
}

// One pass in definition order. Initiate accepts only parents with a lower index than their
// children, so a parent's driveTarget and driveBody are already from this step when a child reads
// them.
void Ragdoll::Drive(float h) {
    const RagdollTuning& t = def_.tuning;
    const glm::vec3 gravity = world_.Gravity();
    float muscleState = 1.0f;
    switch (state_) {
        case RagdollState::Puppet:
            muscleState = 1.0f;
            break;
        case RagdollState::Unpinned:
            muscleState = t.unpinnedMuscleWeight;
            break;
        case RagdollState::GetUp:
            // Strength climbs linearly from the unpinned weight to full: with an unpinned weight
            // of 0.2, half of getUpMuscleTime gives 0.6.
            muscleState =
                glm::mix(t.unpinnedMuscleWeight, 1.0f, std::clamp(stateTime_ / t.getUpMuscleTime, 0.0f, 1.0f));
            break;
        case RagdollState::Dead:
            muscleState = t.deadMuscleWeight;
            break;
    }

    for (int i = 0; i < MuscleCount(); ++i) {
        MuscleState& s = muscles_[size_t(i)];
        const MuscleDef& m = def_.muscles[size_t(i)];
        const Pose target = BodyTargetPose(i);
        const Pose body = world_.GetPose(s.body);
        // Kept for the children, which come later in the loop and need their parent's frames.
        s.driveTarget = target.rotation;
        s.driveBody = body.rotation;

        // Pin: the body's centre of mass toward the target's, with gravity cancelled by the same weight.
        const float pin = PinWeight(i);
        // With no pin the gravity compensation is skipped too, so an unpinned or dead body falls
        // with its full weight.
        if (pin > 0.0f) {
            // Target position and velocity belong to the bone origin, while the pin acts on the
            // centre of mass. Moving the velocity along this lever adds the cross product below: 2
            // rad/s across a perpendicular 0.1 m lever adds 0.2 m/s.
            const glm::vec3 arm = target.rotation * s.capsule.centre;
            const PinDrive drive{.position = world_.GetCentreOfMass(s.body),
                                 .velocity = world_.GetVelocity(s.body),
                                 .targetPosition = target.position + arm,
                                 .targetVelocity = s.targetVelocity + glm::cross(s.targetAngularVelocity, arm),
                                 .frequency = t.pinFrequency,
                                 .damping = t.pinDamping,
                                 .maxAcceleration = t.maxPinAcceleration,
                                 .dt = h};
            // Subtracting gravity * h gives back the speed gravity adds during the step, fully at
            // pin 1 and by half at pin 0.5. It is added after the drive's own cap, so holding the
            // body up does not use up maxPinAcceleration.
            world_.AddForce(s.body, pin * (drive.VelocityChange() - gravity * h), ForceMode::VelocityChange);
            if (m.parent < 0) {
                // Nothing turns the root but contacts and its children, so it gets a rotation pin as well.
                const RotationPinDrive turn{.rotation = body.rotation,
                                            .angularVelocity = world_.GetAngularVelocity(s.body),
                                            .targetRotation = target.rotation,
                                            .targetAngularVelocity = s.targetAngularVelocity,
                                            .frequency = t.pinFrequency,
                                            .damping = t.pinDamping,
                                            .maxAcceleration = t.maxPinAcceleration,
                                            .dt = h};
                world_.AddTorque(s.body, pin * turn.VelocityChange(), ForceMode::VelocityChange);
            }
        }

        // Muscle: a velocity motor that turns the bone, relative to its parent, toward the target's relative
        // rotation; the torque cap is the muscle's strength.
        if (m.parent >= 0) {
            const MuscleState& p = muscles_[size_t(m.parent)];
            // The parent's body-from-target turn carries the target's relative rotation onto the bodies.
            const glm::quat parentOffset = p.driveBody * glm::inverse(p.driveTarget);
            // If the parent's body is turned 10 degrees away from its target, the child's goal
            // turns by the same 10 degrees. The muscle then corrects only the bend between the two
            // bones and does not fight the parent's error.
            const glm::quat wanted = parentOffset * target.rotation;
            const float strength = muscleState * masterMuscle_ * m.muscleWeight * m.maxTorque;
            // A muscle no stronger than the joint friction is treated as limp, so the motor's
            // torque limit never drops below that friction.
            if (strength > t.jointFriction) {
                const glm::vec3 error = RotationError(body.rotation, wanted);
                // The target's own relative spin, carried onto the bodies by the same offset. It
                // lets the joint keep up with a moving animation without first needing an error to
                // react to.
                const glm::vec3 feedForward = parentOffset * (s.targetAngularVelocity - p.targetAngularVelocity);
                // The error is turned into a speed that would close it in one time constant: 0.2
                // rad with 0.1 s asks for 2 rad/s. The cap applies to the sum, so a large error
                // cannot whip the bone round.
                const glm::vec3 relative = ClampLength(feedForward + error / t.muscleTimeConstant, t.maxMuscleSpeed);
                world_.SetAngularMotor(s.joint, relative, strength);
            } else {
                world_.SetAngularMotor(s.joint, glm::vec3(0.0f), t.jointFriction);  // limp: joint friction only
            }
        }

        if (s.hasPendingForce) {
            // A hit point far from a small bone would spin it wildly: keep the lever within the bone's reach.
            const glm::vec3 com = world_.GetCentreOfMass(s.body);
            // Half the capsule's height reaches from its centre to its tip: for a height of 0.3 m,
            // a point 1 m away is pulled in to 0.15 m. The force keeps its size; only its turning
            // effect is limited.
            const glm::vec3 point = com + ClampLength(s.pendingPoint - com, 0.5f * s.capsule.height);
            world_.AddForceAtPosition(s.body, s.pendingForce, point, ForceMode::Force);
            // Cleared after use, otherwise the same hit would push again at each later step.
            s.pendingForce = glm::vec3(0.0f);
            s.hasPendingForce = false;
        }
    }
}

// The pin loss takes effect at once, while the push is only stored here and applied by the next
// Drive.
void Ragdoll::Hit(int i, float unpin, glm::vec3 force, glm::vec3 point) {
    if (!built_ || i < 0 || i >= MuscleCount()) return;
    // A non-finite force would enter the running sum below and reach the body at the next step.
    if (!std::isfinite(unpin) || !IsFinite(force) || !IsFinite(point)) return;
    const RagdollTuning& t = def_.tuning;
    const float stance = knockedOut_ ? t.knockedOutResistanceScale : braced_ ? t.bracedResistanceScale : 1.0f;
    const float resistance =
        t.collisionResistance * (state_ == RagdollState::GetUp ? t.getUpResistanceScale : 1.0f) * stance;
    // With resistance 4, an unpin of 2 costs 0.5 of the pin. A negative unpin counts as zero, so a
    // hit cannot strengthen a pin, and the floor on the resistance prevents a division by zero.
    const float loss = std::max(0.0f, unpin) / std::max(resistance, 1e-3f);
    MuscleState& s = muscles_[size_t(i)];
    s.hitPin = std::max(0.0f, s.hitPin - loss);
    // Spreading stops at the direct parent and children. With unpinSpread 0.5, a loss of 0.5 costs
    // each of them 0.25.
    const auto spread = [&](int j) {
        muscles_[size_t(j)].hitPin = std::max(0.0f, muscles_[size_t(j)].hitPin - loss * t.unpinSpread);
    };
    if (def_.muscles[size_t(i)].parent >= 0) spread(def_.muscles[size_t(i)].parent);
    for (int child : s.children) spread(child);
    // Hits between two steps add up their forces, and the sum acts at the point of the latest one.
    s.pendingForce += force;
    s.pendingPoint = point;
    s.hasPendingForce = true;
    // A knocked-out fighter does not catch itself: the hit fells it at the next step.
    if (knockedOut_ && state_ == RagdollState::Puppet) knockDownPending_ = true;
}

// Bodies also take over the stored target velocities, which are zero if the poses were last fed
// with dt = 0. Pin losses from hits stay as they are.
void Ragdoll::SnapToTargets() {
    if (!built_) return;
    for (int i = 0; i < MuscleCount(); ++i) {
        const MuscleState& s = muscles_[size_t(i)];
        world_.SetPose(s.body, BodyTargetPose(i));
        world_.SetVelocity(s.body, s.targetVelocity);
        world_.SetAngularVelocity(s.body, s.targetAngularVelocity);
    }
}

void Ragdoll::SetDead() {
    // The check keeps a repeated call from restarting the state's timer.
    if (state_ != RagdollState::Dead) EnterState(RagdollState::Dead);
}

// Resets both timers on each change. UpdateState calls it before firing an event, so a callback
// already sees the new state.
void Ragdoll::EnterState(RagdollState next) {
    state_ = next;
    stateTime_ = 0.0f;
    stillTime_ = 0.0f;
    if (next == RagdollState::GetUp) getUpPin_ = 0.0f;
    if (next == RagdollState::Puppet) {
        // UpdateState comes here from GetUp only once getUpPin_ has reached 1, so each muscle
        // returns to Puppet with a full pin.
        for (auto& s : muscles_) s.hitPin = std::max(s.hitPin, getUpPin_);
    }
}

// Distances are taken before any change of state, and the switch makes at most one transition per
// step. A negative chest index means there is no chest, and its distance then counts as zero.
void Ragdoll::UpdateState(float h) {
    const RagdollTuning& t = def_.tuning;
    stateTime_ += h;
    const int chest = def_.chestMuscle;
    const float rootDistance = RootDistance(0);
    const float chestDistance = chest >= 0 ? RootDistance(chest) : 0.0f;
    const auto regainPins = [&](float speed) {
        // Pins recover at the same rate in all muscles: speed 2 with h = 0.02 adds 0.04 per step,
        // so a pin at 0.5 is full after 13 steps.
        for (auto& s : muscles_) s.hitPin = std::min(1.0f, s.hitPin + speed * h);
    };

    switch (state_) {
        case RagdollState::Puppet:
            // Handled before pins recover or distances are checked, so the fall happens however
            // close the body is to its target. Clearing the flag makes one hit fell it once.
            if (knockDownPending_) {
                knockDownPending_ = false;
                EnterState(RagdollState::Unpinned);
                if (events.onLostBalance) events.onLostBalance();
                break;
            }
            regainPins(t.regainPinSpeed);
            // Either root or chest beyond the limit is enough, so a body bent over at the waist
            // can fall while its root is still in place.
            if (const float knockOut = knockedOut_ ? t.knockedOutDistance
                                       : braced_   ? t.bracedDistance
                                                   : t.knockOutDistance;
                rootDistance > knockOut || chestDistance > knockOut) {
                EnterState(RagdollState::Unpinned);
                if (events.onLostBalance) events.onLostBalance();
            }
            break;
        case RagdollState::Unpinned: {
            const BodyId root = muscles_[0].body;
            const bool still = glm::length(world_.GetVelocity(root)) < t.stillSpeed &&
                               glm::length(world_.GetAngularVelocity(root)) < t.stillAngularSpeed;
            // The rest must be unbroken: a single step above either speed limit starts the count
            // again. Only the root body is watched, so a twitching limb does not delay getting up.
            stillTime_ = still ? stillTime_ + h : 0.0f;
            if (stillTime_ >= t.getUpDelay) {
                const int watched = chest >= 0 ? chest : 0;
                const glm::quat rotation = world_.GetPose(muscles_[size_t(watched)].body).rotation;
                // forwardLocal is the figure's front in the body's frame, so turning it by the
                // body's rotation shows where the front faces now. An upward y means the figure
                // lies on its back.
                const bool frontUp = (rotation * muscles_[size_t(watched)].forwardLocal).y > 0.0f;
                EnterState(RagdollState::GetUp);
                if (events.onGetUp) events.onGetUp(frontUp);
            }
            break;
        }
        case RagdollState::GetUp:
            regainPins(t.regainPinSpeed);
            // This ramp limits all pins together: a getUpPinSpeed of 0.5 needs 2 seconds to reach
            // 1.
            getUpPin_ = std::min(1.0f, getUpPin_ + t.getUpPinSpeed * h);
            // A full ramp is not enough. A body still held away from its target stays in GetUp,
            // since Puppet's distance check could otherwise drop it again straight away.
            if (getUpPin_ >= 1.0f && rootDistance < t.regainDistance && chestDistance < t.regainDistance) {
                EnterState(RagdollState::Puppet);
                if (events.onRegainedBalance) events.onRegainedBalance();
            }
            break;
        case RagdollState::Dead:
            break;
    }
}

// Only x and z come from the fallen body, taken at the root's centre of mass. Before Build there
// is no body to ask, so the target root is returned unchanged.
Pose Ragdoll::GetUpRootPose() const {
    if (!built_) return targetRootPose_;
    const glm::vec3 root = world_.GetCentreOfMass(muscles_[0].body);
    return {{root.x, targetRootPose_.position.y, root.z}, targetRootPose_.rotation};
}

}  // namespace engine
