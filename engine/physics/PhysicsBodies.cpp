// Body creation, destruction and per-body settings of PhysicsWorld.
#include <algorithm>
#include <cassert>
#include <cmath>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using detail::BodySlot;
using detail::ToBt;
using detail::ToGlm;

// Builds the shape around its own origin. The collider's local centre is not baked in;
// ComTransform accounts for it by placing the body there.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::MakeShape(const ColliderDef& c) {
    switch (c.shape) {
        case ColliderShape::Capsule: {
            assert(c.radius > 0.0f && c.direction >= 0 && c.direction <= 2);
            // Our height is end to end; Bullet's is the cylinder between the caps.
            const btScalar cylinder = std::max(0.0f, c.height - 2.0f * c.radius);
            // Bullet's plain capsule stands along y, so the other two axes need their own classes.
            // Radius 0.5 and height 2.0 leave a cylinder of 1.0; height 0.8 clamps to 0 and yields
            // a sphere of radius 0.5.
            if (c.direction == 0) return std::make_unique<btCapsuleShapeX>(c.radius, cylinder);
            if (c.direction == 2) return std::make_unique<btCapsuleShapeZ>(c.radius, cylinder);
            return std::make_unique<btCapsuleShape>(c.radius, cylinder);
        }
        case ColliderShape::Box:
            return std::make_unique<btBoxShape>(ToBt(c.halfExtents));
        case ColliderShape::None:
            break;
    }
    // A body in the world needs a shape for its broadphase bounds, so one without a collider gets
    // a shape that collides with nothing.
    return std::make_unique<btEmptyShape>();
}

// Bullet places a body by its centre of mass, while callers place it by its transform origin; the
// rotated collider centre is the offset between them. With centre (0, 1, 0) and a pose at the
// origin turned 90 degrees about z, the Bullet origin lands at (-1, 0, 0).
btTransform PhysicsWorld::Impl::ComTransform(const BodySlot& slot, const Pose& pose) {
    return btTransform(ToBt(pose.rotation), ToBt(pose.position + pose.rotation * slot.def.collider.centre));
}

// Inverse of ComTransform: takes the rotated centre off again. The rotation is normalised first so
// that drift in Bullet's basis does not scale the offset.
Pose PhysicsWorld::Impl::TransformPose(const BodySlot& slot) {
    const btTransform& t = slot.body->getWorldTransform();
    const glm::quat rotation = glm::normalize(ToGlm(t.getRotation()));
    return {ToGlm(t.getOrigin()) - rotation * slot.def.collider.centre, rotation};
}

// Rewrites the Bullet body's properties from slot.def, so setters change the def and then call
// this. It leaves transform and velocity alone. A switch between dynamic, kinematic and static
// also needs the body taken out of the world and added again, as Reinsert does.
void PhysicsWorld::Impl::ApplySettings(BodySlot& slot) {
    const RigidbodyDef& d = slot.def;
    btRigidBody& body = *slot.body;
    const bool dynamic = !d.isStatic && !d.isKinematic;

    btVector3 inertia(0, 0, 0);
    if (dynamic) {
        assert(d.mass > 0.0f);
        if (d.inertiaTensor) {
            // The tensor is given as its diagonal, in the body's local axes.
            inertia = ToBt(*d.inertiaTensor);
        } else if (d.collider.shape == ColliderShape::None) {
            // btEmptyShape cannot compute an inertia, so 2/5·m·r² with r = 0.1 stands in: a mass
            // of 10 gives 0.04 on each axis.
            inertia = btVector3(1, 1, 1) * (0.4f * d.mass * 0.01f);  // a 10 cm sphere
        } else {
            slot.shape->calculateLocalInertia(d.mass, inertia);
        }
    }
    // Has to come before the flags below: a zero mass makes Bullet mark the body static, which
    // would be wrong for a kinematic one until the flags are rebuilt.
    body.setMassProps(dynamic ? d.mass : 0.0f, inertia);
    // setMassProps stores only the local inverse inertia; this derives the world-space one from
    // the current rotation.
    body.updateInertiaTensor();

    int flags =
        body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Static wins when a def asks for both static and kinematic.
    if (d.isStatic) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (d.isKinematic && !d.isStatic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (d.collider.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    // Fighters must never fall asleep mid-fight, and kinematic bodies need to stay active to push.
    body.setActivationState(d.isStatic ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);

    // Unity-style drag: v falls by e^(-drag·t); Bullet scales v by (1 - damping)^t.
    body.setDamping(1.0f - std::exp(-std::max(0.0f, d.drag)), 1.0f - std::exp(-std::max(0.0f, d.angularDrag)));

    const uint32_t c = d.constraints;
    // A factor of 0 cancels the solver's effect along that world axis; a clear constraint bit
    // leaves it at 1.
    body.setLinearFactor(
        btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    body.setAngularFactor(
        btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));

    body.setFriction(d.collider.material.friction);
    body.setRestitution(d.collider.material.bounciness);
    body.setRollingFriction(0.0f);

    if (d.collisionDetection != CollisionDetection::Discrete && d.collider.shape != ColliderShape::None) {
        // Bullet sweeps a sphere from the centre of mass: size it to the thinnest part of the shape. A body
        // moving less than that per step cannot pass through anything without ending inside it, where the
        // discrete contact catches it, so slower steps skip the (costly) sweep.
        const float thin =
            d.collider.shape == ColliderShape::Capsule
                ? d.collider.radius
                : std::min({d.collider.halfExtents.x, d.collider.halfExtents.y, d.collider.halfExtents.z});
        // A radius of 0.25 sweeps only when the body moves more than 0.25 m in a step, with a
        // sphere of 0.225 that stays inside the shape. At a 0.02 s step that means above 12.5 m/s.
        body.setCcdMotionThreshold(thin);
        body.setCcdSweptSphereRadius(thin * 0.9f);
    } else {
        // Zero switches the sweep off, which matters when a body goes back to Discrete or loses
        // its collider.
        body.setCcdMotionThreshold(0.0f);
    }

    // Here def is the world's definition and d the body's. setGravity turns the acceleration into
    // a force with the current mass, so it must follow setMassProps.
    if (d.useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(def.gravity));
    } else {
        // The flag keeps Bullet from handing world gravity to this body when it is added or when
        // the world's gravity changes.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

// Bullet chooses a body's default collision group and mask while adding it, from its static and
// kinematic flags, so changing those flags takes a removal and a new add.
void PhysicsWorld::Impl::Reinsert(BodySlot& slot) {
    world->removeRigidBody(slot.body.get());
    ApplySettings(slot);
    world->addRigidBody(slot.body.get());
    if (!slot.def.useGravity) slot.body->setGravity(btVector3(0, 0, 0));
}

// Fills a slot, builds shape and body from it, then adds the body to the world. The construction
// info carries zero mass because ApplySettings sets the real mass and inertia straight after.
BodyId PhysicsWorld::CreateBody(const RigidbodyDef& def) {
    Impl& w = *impl_;
    const uint32_t index = w.bodies.Allocate();
    BodySlot& slot = w.bodies.At(index);
    slot.def = def;
    slot.def.rotation = glm::normalize(def.rotation);
    slot.shape = Impl::MakeShape(def.collider);

    const Pose pose{def.position, slot.def.rotation};
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, slot.shape.get());
    info.m_startWorldTransform = Impl::ComTransform(slot, pose);
    slot.body = std::make_unique<btRigidBody>(info);
    // The slot index is the way back from a Bullet object to its slot; CollectContacts relies on
    // it.
    slot.body->setUserIndex(int(index));
    w.ApplySettings(slot);
    w.world->addRigidBody(slot.body.get());
    if (!def.useGravity) slot.body->setGravity(btVector3(0, 0, 0));  // addRigidBody applies world gravity
    if (!def.isStatic) {
        slot.body->setLinearVelocity(ToBt(def.velocity));
        slot.body->setAngularVelocity(ToBt(def.angularVelocity));
    }
    // Equal poses keep the first interpolated frame from blending in from somewhere else.
    slot.pose = slot.previousPose = pose;
    return w.IdOf(index);
}

// Joints go first because their constraints refer to the body, then the body leaves the world, and
// only then is its memory released. A dead id is ignored.
void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& w = *impl_;
    BodySlot* slot = w.Get(id);
    if (!slot) return;
    // Copied because DestroyJointSlot erases from this same list while the loop runs.
    const std::vector<uint32_t> joints = slot->joints;
    for (uint32_t j : joints) w.DestroyJointSlot(j);
    w.world->removeRigidBody(slot->body.get());
    w.bodies.Free(id.index);  // releases the Bullet body and its shape
    // The current report must never name a dead body.
    std::erase_if(w.contacts, [id](const ContactPair& p) { return p.a == id || p.b == id; });
}

bool PhysicsWorld::IsValid(BodyId id) const { return impl_->Get(id) != nullptr; }
size_t PhysicsWorld::BodyCount() const { return impl_->bodies.Count(); }

Pose PhysicsWorld::GetPose(BodyId id) const {
    const BodySlot* slot = impl_->Get(id);
    // Transforms change only in Step, SetPose and SetCollider, which all refresh the cached pose.
    return slot ? slot->pose : Pose{};
}

// Gives a pose for rendering between fixed steps, where alpha is the fraction of a step. Alpha is
// not clamped, and a dead id gives a default pose.
Pose PhysicsWorld::GetInterpolatedPose(BodyId id, float alpha) const {
    const BodySlot* slot = impl_->Get(id);
    if (!slot) return {};
    switch (slot->def.interpolation) {
        // Blends the last two step poses, so the result trails the simulation: x going from 1 to 2
        // with alpha 0.25 gives 1.25.
        case Interpolation::Interpolate:
            return {glm::mix(slot->previousPose.position, slot->pose.position, alpha),
                    glm::slerp(slot->previousPose.rotation, slot->pose.rotation, alpha)};
        // Runs ahead of the last step along the linear velocity: 3 m/s, a 0.02 s step and alpha
        // 0.5 add 0.03 m. Rotation is not extrapolated.
        case Interpolation::Extrapolate:
            return {slot->pose.position + ToGlm(slot->body->getLinearVelocity()) * (alpha * impl_->def.fixedStep),
                    slot->pose.rotation};
        case Interpolation::None:
            break;
    }
    return slot->pose;
}

glm::vec3 PhysicsWorld::GetCentreOfMass(BodyId id) const {
    const BodySlot* slot = impl_->Get(id);
    return slot ? ToGlm(slot->body->getCenterOfMassPosition()) : glm::vec3(0.0f);
}

// Teleports the body: the cached poses are set together so nothing interpolates across the jump,
// and a pending kinematic target is dropped. Linear and angular velocity stay as they were.
void PhysicsWorld::SetPose(BodyId id, const Pose& pose) {
    BodySlot* slot = impl_->Get(id);
    if (!slot) return;
    const Pose p{pose.position, glm::normalize(pose.rotation)};
    const btTransform t = Impl::ComTransform(*slot, p);
    slot->body->setWorldTransform(t);
    slot->body->setInterpolationWorldTransform(t);  // no velocity from a teleport
    slot->hasKinematicTarget = false;
    slot->pose = slot->previousPose = p;
    // Refreshes the broadphase box now; otherwise world queries made before the next step would
    // still find the body at its old place.
    if (impl_->world->getBroadphase()) impl_->world->updateSingleAabb(slot->body.get());
}

// For a kinematic body this only records a start and a target, so GetPose still returns the old
// pose afterwards. Other bodies are teleported at once. A second call before the move happens
// replaces the target.
void PhysicsWorld::MoveKinematic(BodyId id, const Pose& pose) {
    BodySlot* slot = impl_->Get(id);
    if (!slot) return;
    if (!slot->def.isKinematic) {
        SetPose(id, pose);
        return;
    }
    slot->kinematicStart = Impl::TransformPose(*slot);
    slot->kinematicTarget = {pose.position, glm::normalize(pose.rotation)};
    slot->hasKinematicTarget = true;
}

glm::vec3 PhysicsWorld::GetVelocity(BodyId id) const {
    const BodySlot* slot = impl_->Get(id);
    return slot ? ToGlm(slot->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetVelocity(BodyId id, glm::vec3 velocity) {
    if (BodySlot* slot = impl_->Get(id); slot && !slot->def.isStatic) slot->body->setLinearVelocity(ToBt(velocity));
}

glm::vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const BodySlot* slot = impl_->Get(id);
    return slot ? ToGlm(slot->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 angularVelocity) {
    if (BodySlot* slot = impl_->Get(id); slot && !slot->def.isStatic) {
        slot->body->setAngularVelocity(ToBt(angularVelocity));
    }
}

// Bullet wants the offset from the centre of mass in world axes and returns v + ω × r. A body at
// rest spinning at 2 rad/s about y gives (2, 0, 0) for a point 1 m along z.
glm::vec3 PhysicsWorld::GetPointVelocity(BodyId id, glm::vec3 worldPoint) const {
    const BodySlot* slot = impl_->Get(id);
    if (!slot) return glm::vec3(0.0f);
    return ToGlm(slot->body->getVelocityInLocalPoint(ToBt(worldPoint) - slot->body->getCenterOfMassPosition()));
}

// Adds to sums kept in the slot instead of calling Bullet, so GetVelocity does not change on
// return. Mass-free modes are multiplied by mass to share the same two sums: acceleration 10 on
// mass 70 adds a force of 700. Static and kinematic bodies ignore the call.
void PhysicsWorld::AddForce(BodyId id, glm::vec3 force, ForceMode mode) {
    BodySlot* slot = impl_->Get(id);
    if (!slot || slot->def.isStatic || slot->def.isKinematic) return;
    switch (mode) {
        case ForceMode::Force:
            slot->force += force;
            break;
        case ForceMode::Acceleration:
            slot->force += force * slot->def.mass;
            break;
        case ForceMode::Impulse:
            slot->impulse += force;
            break;
        case ForceMode::VelocityChange:
            slot->impulse += force * slot->def.mass;
            break;
    }
}

// Splits an off-centre push into the same push at the centre of mass, through AddForce, plus a
// torque of arm × force. A force of 10 along x applied 2 m above the centre adds a torque of (0,
// 0, -20).
void PhysicsWorld::AddForceAtPosition(BodyId id, glm::vec3 force, glm::vec3 worldPoint, ForceMode mode) {
    BodySlot* slot = impl_->Get(id);
    if (!slot || slot->def.isStatic || slot->def.isKinematic) return;
    const glm::vec3 arm = worldPoint - ToGlm(slot->body->getCenterOfMassPosition());
    AddForce(id, force, mode);
    const glm::vec3 torque = glm::cross(arm, force);
    switch (mode) {
        case ForceMode::Force:
            slot->torque += torque;
            break;
        case ForceMode::Acceleration:
            // Scaled by mass, not inertia as in AddTorque: the mode describes a linear push of
            // mass × force acting at the point.
            slot->torque += torque * slot->def.mass;
            break;
        case ForceMode::Impulse:
            slot->angularImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            slot->angularImpulse += torque * slot->def.mass;
            break;
    }
}

// Force and Impulse are summed as given. The other two modes are multiplied by the inertia so that
// the inverse inertia later cancels it, using the body's rotation at the time of the call.
void PhysicsWorld::AddTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
    BodySlot* slot = impl_->Get(id);
    if (!slot || slot->def.isStatic || slot->def.isKinematic) return;
    switch (mode) {
        case ForceMode::Force:
            slot->torque += torque;
            break;
        case ForceMode::Impulse:
            slot->angularImpulse += torque;
            break;
        case ForceMode::Acceleration:
        case ForceMode::VelocityChange: {
            // Mass-free angular modes scale by the world inertia tensor.
            const btVector3 scaled = slot->body->getInvInertiaTensorWorld().inverse() * ToBt(torque);
            if (mode == ForceMode::Acceleration) {
                slot->torque += ToGlm(scaled);
            } else {
                slot->angularImpulse += ToGlm(scaled);
            }
            break;
        }
    }
}

// Returns the configured mass, which a kinematic or static body keeps even though Bullet sees it
// as zero.
float PhysicsWorld::GetMass(BodyId id) const {
    const BodySlot* slot = impl_->Get(id);
    return slot ? slot->def.mass : 0.0f;
}

// Must be positive for a dynamic body. Unless the def carries its own tensor, the inertia is
// recomputed to match.
void PhysicsWorld::SetMass(BodyId id, float mass) {
    if (BodySlot* slot = impl_->Get(id)) {
        slot->def.mass = mass;
        impl_->ApplySettings(*slot);
    }
}

// Both values are decay rates per second, with negatives treated as zero: drag 1 leaves about 37%
// of the speed after one second.
void PhysicsWorld::SetDrag(BodyId id, float drag, float angularDrag) {
    if (BodySlot* slot = impl_->Get(id)) {
        slot->def.drag = drag;
        slot->def.angularDrag = angularDrag;
        impl_->ApplySettings(*slot);
    }
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    if (BodySlot* slot = impl_->Get(id)) {
        slot->def.useGravity = useGravity;
        impl_->ApplySettings(*slot);
    }
}

// Does nothing for static bodies or when the state already matches. Velocities are read before the
// reinsertion and written back after it, so a body released to dynamic goes on with the motion it
// had.
void PhysicsWorld::SetKinematic(BodyId id, bool isKinematic) {
    BodySlot* slot = impl_->Get(id);
    if (!slot || slot->def.isStatic || slot->def.isKinematic == isKinematic) return;
    const btVector3 v = slot->body->getLinearVelocity();
    const btVector3 av = slot->body->getAngularVelocity();
    slot->def.isKinematic = isKinematic;
    slot->hasKinematicTarget = false;
    impl_->Reinsert(*slot);
    // Bullet derives a kinematic body's velocity from the gap between these two transforms;
    // closing it avoids a false one.
    slot->body->setInterpolationWorldTransform(slot->body->getWorldTransform());
    slot->body->setLinearVelocity(v);
    slot->body->setAngularVelocity(av);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    const BodySlot* slot = impl_->Get(id);
    return slot && slot->def.isKinematic;
}

// The mask replaces the previous one, so 0 frees every axis.
void PhysicsWorld::SetConstraints(BodyId id, uint32_t constraints) {
    if (BodySlot* slot = impl_->Get(id)) {
        slot->def.constraints = constraints;
        impl_->ApplySettings(*slot);
    }
}

void PhysicsWorld::SetCollisionDetection(BodyId id, CollisionDetection mode) {
    if (BodySlot* slot = impl_->Get(id)) {
        slot->def.collisionDetection = mode;
        impl_->ApplySettings(*slot);
    }
}

void PhysicsWorld::SetInterpolation(BodyId id, Interpolation mode) {
    if (BodySlot* slot = impl_->Get(id)) slot->def.interpolation = mode;
}

// Swaps the collider while the transform pose and velocities stay put. A new centre moves the
// centre of mass, so the Bullet transform and the joint frames are both recomputed.
void PhysicsWorld::SetCollider(BodyId id, const ColliderDef& collider) {
    BodySlot* slot = impl_->Get(id);
    if (!slot) return;
    const Pose pose = Impl::TransformPose(*slot);
    const btVector3 v = slot->body->getLinearVelocity();
    const btVector3 av = slot->body->getAngularVelocity();
    // Removal also discards the cached pairs and contacts that were computed for the old shape.
    impl_->world->removeRigidBody(slot->body.get());
    // Needs the old centre, so it has to be read before the def is overwritten.
    const glm::vec3 shift = slot->def.collider.centre - collider.centre;
    slot->def.collider = collider;
    slot->shape = Impl::MakeShape(collider);
    slot->body->setCollisionShape(slot->shape.get());
    const btTransform t = Impl::ComTransform(*slot, pose);
    slot->body->setWorldTransform(t);
    slot->body->setInterpolationWorldTransform(t);
    impl_->ApplySettings(*slot);
    impl_->world->addRigidBody(slot->body.get());
    if (!slot->def.useGravity) slot->body->setGravity(btVector3(0, 0, 0));
    slot->body->setLinearVelocity(v);
    slot->body->setAngularVelocity(av);
    impl_->ShiftJointFrames(*slot, shift);
}

// Joint frames are stored relative to the centre of mass, as anchor - centre, so a moved centre
// must be compensated. With anchor y 1, a centre going from 0.5 to 0.25 gives a shift of 0.25, and
// the offset goes from 0.5 to 0.75.
void PhysicsWorld::Impl::ShiftJointFrames(BodySlot& slot, glm::vec3 shift) {
    for (uint32_t j : slot.joints) {
        btGeneric6DofSpring2Constraint& c = *joints.At(j).constraint;
        btTransform a = c.getFrameOffsetA();
        btTransform b = c.getFrameOffsetB();
        // Only the end attached to this body moves; it can be either end, since a body lists
        // joints where it is parent as well as child.
        if (&c.getRigidBodyA() == slot.body.get()) a.setOrigin(a.getOrigin() + ToBt(shift));
        if (&c.getRigidBodyB() == slot.body.get()) b.setOrigin(b.getOrigin() + ToBt(shift));
        c.setFrames(a, b);
    }
}

// Overwrites a live body in place, so its id and joints survive, unlike destroying and creating it
// again.
void PhysicsWorld::ApplyDef(BodyId id, const RigidbodyDef& def) {
    Impl& w = *impl_;
    BodySlot* slot = w.Get(id);
    if (!slot) return;
    // The layer indexes the filter's mask array and is used as a bit shift.
    assert(def.layer >= 0 && def.layer < kLayerCount);
    // Out of the world while everything changes, so the broadphase and the islands see the new body once.
    w.world->removeRigidBody(slot->body.get());
    const glm::vec3 shift = slot->def.collider.centre - def.collider.centre;
    slot->def = def;
    slot->def.rotation = glm::normalize(def.rotation);
    slot->shape = Impl::MakeShape(def.collider);
    slot->body->setCollisionShape(slot->shape.get());
    const Pose pose{def.position, slot->def.rotation};
    const btTransform t = Impl::ComTransform(*slot, pose);
    slot->body->setWorldTransform(t);
    slot->body->setInterpolationWorldTransform(t);  // a teleport: no velocity from it
    slot->hasKinematicTarget = false;
    slot->pose = slot->previousPose = pose;
    w.ApplySettings(*slot);
    w.world->addRigidBody(slot->body.get());
    if (!def.useGravity) slot->body->setGravity(btVector3(0, 0, 0));  // addRigidBody applies world gravity
    // Zeroed explicitly for a static body, because the one being overwritten may have been moving.
    slot->body->setLinearVelocity(def.isStatic ? btVector3(0, 0, 0) : ToBt(def.velocity));
    slot->body->setAngularVelocity(def.isStatic ? btVector3(0, 0, 0) : ToBt(def.angularVelocity));
    w.ShiftJointFrames(*slot, shift);
}

// Combines the stored settings with the live pose and velocities, so the result passed to ApplyDef
// restores the current state.
RigidbodyDef PhysicsWorld::GetDef(BodyId id) const {
    const BodySlot* slot = impl_->Get(id);
    if (!slot) return {};
    RigidbodyDef def = slot->def;
    def.position = slot->pose.position;
    def.rotation = slot->pose.rotation;
    def.velocity = ToGlm(slot->body->getLinearVelocity());
    def.angularVelocity = ToGlm(slot->body->getAngularVelocity());
    return def;
}

ColliderDef PhysicsWorld::GetCollider(BodyId id) const {
    const BodySlot* slot = impl_->Get(id);
    return slot ? slot->def.collider : ColliderDef{};
}

// Changes only the stored flag; the shape and the Bullet body stay, so enabling it again needs no
// rebuild.
void PhysicsWorld::SetColliderEnabled(BodyId id, bool enabled) {
    if (BodySlot* slot = impl_->Get(id)) slot->def.collider.enabled = enabled;
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
    assert(layer >= 0 && layer < kLayerCount);
    if (BodySlot* slot = impl_->Get(id)) slot->def.layer = layer;
}

// A dead id gives 0, which is also a valid layer; use IsValid to tell them apart.
int PhysicsWorld::GetLayer(BodyId id) const {
    const BodySlot* slot = impl_->Get(id);
    return slot ? slot->def.layer : 0;
}

// Group 0 means no group, so such bodies are never excluded by the self-collision rule.
void PhysicsWorld::SetGroup(BodyId id, uint32_t group) {
    if (BodySlot* slot = impl_->Get(id)) slot->def.group = group;
}

uint64_t PhysicsWorld::GetUserData(BodyId id) const {
    const BodySlot* slot = impl_->Get(id);
    return slot ? slot->def.userData : 0;
}

// Contact pairs copy this value when they are collected, so the current report keeps the old one.
void PhysicsWorld::SetUserData(BodyId id, uint64_t userData) {
    if (BodySlot* slot = impl_->Get(id)) slot->def.userData = userData;
}

}  // namespace engine
