// Configurable joints of PhysicsWorld, on Bullet's 6-DoF spring-2 constraint.
#include <cassert>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using detail::JointSlot;
using detail::ToBt;
using detail::ToGlm;

namespace {

// Joint frame basis in body space: x = twist axis, z = hinge axis made orthogonal, y = z × x.
btMatrix3x3 JointBasis(glm::vec3 axis, glm::vec3 secondary) {
    const glm::vec3 x = glm::normalize(axis);
    glm::vec3 z = secondary - x * glm::dot(secondary, x);
    if (glm::length(z) < 1e-4f)
        z = glm::abs(x.y) < 0.9f ? glm::cross(x, glm::vec3(0, 1, 0)) : glm::cross(x, glm::vec3(1, 0, 0));
    z = glm::normalize(z);
    const glm::vec3 y = glm::cross(z, x);
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Bullet's default stop ERP of a limit row: the share of the angle left to a stop it allows per step.
constexpr float kLimitErp = 0.2f;
// rad/s added to the measured approach speed: what contacts and hits may add within one step.
constexpr float kLimitSpeedSlack = 2.0f;

}  // namespace

JointId PhysicsWorld::CreateJoint(const JointDef& def) {
    Impl& w = *impl_;
    detail::BodySlot* child = w.Get(def.body);
    assert(child && "joint needs a live body");
    if (!child) return {};
    detail::BodySlot* parent = def.connectedBody.IsSet() ? w.Get(def.connectedBody) : nullptr;
    assert((!def.connectedBody.IsSet() || parent) && "joint's connected body is dead");
    assert(def.angularLow.y >= -90.0f && def.angularHigh.y <= 90.0f && "middle axis is limited to ±90 degrees");

    // The joint frame in the child's centre-of-mass frame (transform frame shifted by the collider centre).
    const btTransform frameInChild(JointBasis(def.axis, def.secondaryAxis),
                                   ToBt(def.anchor - child->def.collider.centre));
    const btTransform frameWorld = child->body->getWorldTransform() * frameInChild;

    std::unique_ptr<btGeneric6DofSpring2Constraint> c;
    if (parent) {
        const btTransform frameInParent = parent->body->getWorldTransform().inverse() * frameWorld;
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*parent->body, *child->body, frameInParent, frameInChild);
    } else {
        // The one-body form puts the fixed world in slot A and the child in B, as above.
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*child->body, frameInChild);
    }
    if (def.linearLocked) {
        c->setLinearLowerLimit(btVector3(0, 0, 0));
        c->setLinearUpperLimit(btVector3(0, 0, 0));
    } else {
        c->setLinearLowerLimit(btVector3(1, 1, 1));
        c->setLinearUpperLimit(btVector3(-1, -1, -1));
    }
    // Bullet measures the angles of the parent (A) relative to the child (B): flip them so a positive angle
    // turns the child positively about the axis. A free axis (low > high) stays free.
    const btVector3 low = ToBt(-def.angularHigh * kDegToRad);
    const btVector3 high = ToBt(-def.angularLow * kDegToRad);
    c->setAngularLowerLimit(low);
    c->setAngularUpperLimit(high);
    for (int i = 0; i < 3; ++i) {
        c->enableMotor(3 + i, def.angularMotors);
        c->setMaxMotorForce(3 + i, 0.0f);
        c->setTargetVelocity(3 + i, 0.0f);
    }

    const uint32_t index = w.joints.Allocate();
    JointSlot& slot = w.joints.At(index);
    slot.body = def.body.index;
    slot.connected = parent ? def.connectedBody.index : UINT32_MAX;
    slot.motors = def.angularMotors;
    slot.angularLow = low;
    slot.angularHigh = high;
    slot.releasedLimits = 0;
    w.world->addConstraint(c.get(), !def.enableCollision);
    slot.constraint = std::move(c);
    child->joints.push_back(index);
    if (parent) parent->joints.push_back(index);
    return {index, w.joints.Generation(index)};
}

void PhysicsWorld::Impl::RestoreReleasedLimits() {
    for (uint32_t index : releasedJoints) {
        if (!joints.IsAlive(index)) continue;
        JointSlot& slot = joints.At(index);
        if (!slot.releasedLimits) continue;
        for (int i = 0; i < 3; ++i) {
            if (slot.releasedLimits & (1u << i))
                slot.constraint->setLimit(3 + i, slot.angularLow[i], slot.angularHigh[i]);
        }
        slot.releasedLimits = 0;
    }
    releasedJoints.clear();
}

void PhysicsWorld::Impl::DestroyJointSlot(uint32_t index) {
    if (!joints.IsAlive(index)) return;
    JointSlot& slot = joints.At(index);
    if (slot.releasedLimits) {
        slot.releasedLimits = 0;
        std::erase(releasedJoints, index);
    }
    world->removeConstraint(slot.constraint.get());
    for (uint32_t b : {slot.body, slot.connected}) {
        if (b != UINT32_MAX && bodies.IsAlive(b)) std::erase(bodies.At(b).joints, index);
    }
    joints.Free(index);  // releases the constraint
}

void PhysicsWorld::DestroyJoint(JointId id) {
    if (impl_->Get(id)) impl_->DestroyJointSlot(id.index);
}

bool PhysicsWorld::IsValid(JointId id) const { return impl_->Get(id) != nullptr; }

void PhysicsWorld::SetAngularMotor(JointId id, glm::vec3 relativeAngularVelocity, float maxTorque) {
    JointSlot* slot = impl_->Get(id);
    if (!slot || !slot->motors) return;
    btGeneric6DofSpring2Constraint& c = *slot->constraint;
    // The motor rows act along the Euler axes of the current relative pose; they are not orthogonal, but
    // asking each row for the projection of the wanted velocity pins down exactly that velocity.
    c.calculateTransforms();
    // Bullet measures the motor rows as parent (A) minus child (B).
    const float sign = -1.0f;
    // A limited axis costs Bullet two limit rows (a third of a ragdoll joint's rows) every step, though a
    // limit row pushes only when the axis approaches its stop faster than ERP × distance / h, and the motor
    // eases off only within |target| × h / motor ERP of a stop. Far from both stops, given the measured
    // and the wanted speed plus a slack for what contacts add within the step, the rows would stay at zero
    // impulse: for this one step the axis goes free (Step() puts the limits back).
    const btVector3 spin = c.getRigidBodyA().getAngularVelocity() - c.getRigidBodyB().getAngularVelocity();
    const float h = impl_->def.fixedStep / float(impl_->def.substeps);
    uint8_t released = 0;
    for (int i = 0; i < 3; ++i) {
        const btVector3& axis = c.getAxis(i);
        const float v = glm::dot(relativeAngularVelocity, ToGlm(axis));
        c.setTargetVelocity(3 + i, sign * v);
        c.setMaxMotorForce(3 + i, maxTorque);
        const float low = slot->angularLow[i];
        const float high = slot->angularHigh[i];
        if (low >= high) continue;  // free or locked: nothing to gain
        const float speed = std::abs(float(spin.dot(axis))) + std::abs(v) + kLimitSpeedSlack;
        const float reach = speed * h / kLimitErp;
        const float angle = c.getAngle(i);
        if (angle - low > reach && high - angle > reach) released |= uint8_t(1u << i);
    }
    const uint8_t changed = released ^ slot->releasedLimits;
    for (int i = 0; i < 3; ++i) {
        if (!(changed & (1u << i))) continue;
        if (released & (1u << i)) {
            c.setLimit(3 + i, 1.0f, -1.0f);  // low > high: free
        } else {
            c.setLimit(3 + i, slot->angularLow[i], slot->angularHigh[i]);
        }
    }
    if (released && !slot->releasedLimits) impl_->releasedJoints.push_back(id.index);
    slot->releasedLimits = released;
}

glm::vec3 PhysicsWorld::GetJointAngles(JointId id) const {
    const JointSlot* slot = impl_->Get(id);
    if (!slot) return glm::vec3(0.0f);
    btGeneric6DofSpring2Constraint& c = *slot->constraint;
    c.calculateTransforms();
    return -glm::vec3(c.getAngle(0), c.getAngle(1), c.getAngle(2)) / kDegToRad;
}

}  // namespace engine
