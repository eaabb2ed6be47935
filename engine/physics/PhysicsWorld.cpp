/*
 * Advances a Bullet world in fixed steps and answers contact and ray queries about it. Forces,
 * impulses and kinematic targets wait in the body slots until Step hands them to Bullet, runs the
 * substeps, copies the resulting poses back into the slots and has the contact list rebuilt. A
 * Bullet object's user index is its slot index, which is how the pair filter and the ray test get
 * from an object back to its definition. Both read that definition at the moment of the test.
 */
#include "engine/physics/PhysicsWorld.h"

#include <cassert>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace detail {

// A collider with shape None counts as disabled whatever its enabled flag says, and static and
// kinematic bodies look the same to the filter.
FilterInfo FilterOf(const BodySlot& slot) {
    return {.layer = slot.def.layer,
            .group = slot.def.group,
            .colliderEnabled = slot.def.collider.enabled && slot.def.collider.shape != ColliderShape::None,
            .staticOrKinematic = slot.def.isStatic || slot.def.isKinematic};
}

// At checks neither liveness nor generation, so a slot may be freed only after its body has left
// the Bullet world.
bool ShouldCollide(const SlotPool<BodySlot>& slots, const CollisionFilter& filter, const btCollisionObject* a,
                   const btCollisionObject* b) {
    const int ia = a->getUserIndex();
    const int ib = b->getUserIndex();
    if (ia < 0 || ib < 0) return true;  // not one of ours (never happens: every object is a body)
    return filter.ShouldCollide(FilterOf(slots.At(uint32_t(ia))), FilterOf(slots.At(uint32_t(ib))));
}

// Bullet's own test goes first and rejects pairs where both bodies sleep or are set to ignore each
// other, so the slot lookup runs only for the rest.
bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    return btCollisionDispatcher::needsCollision(a, b) && ShouldCollide(*slots_, *filter_, a, b);
}

}  // namespace detail

PhysicsWorld::Impl::Impl(const PhysicsWorldDef& worldDef) : def(worldDef) {
    // Step divides by substeps, so zero must not get through.
    assert(def.fixedStep > 0.0f && def.substeps >= 1 && def.substeps <= 8);
    config = std::make_unique<btDefaultCollisionConfiguration>();
    // The dispatcher keeps pointers to two members of this Impl, which therefore must not move;
    // PhysicsWorld holds it on the heap.
    dispatcher = std::make_unique<detail::FilteringDispatcher>(config.get(), &bodies, &filter);
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world keeps raw pointers to these four objects. It is declared after them in Impl, so it
    // is destroyed before them.
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(detail::ToBt(def.gravity));
    btContactSolverInfo& info = world->getSolverInfo();
    info.m_numIterations = def.solverIterations;
    info.m_splitImpulse = 1;  // penetration recovery without adding energy
    // One friction direction per contact point: the points of a manifold already resist twisting, and the
    // second direction's rows cost about 4% of a step for no visible difference in standing or turning.
    info.m_solverMode &= ~SOLVER_USE_2_FRICTION_DIRECTIONS;
}

PhysicsWorld::Impl::~Impl() {
    // Constraints go before the bodies they reference.
    joints.ForEachLive([&](uint32_t, detail::JointSlot& slot) { world->removeConstraint(slot.constraint.get()); });
    // The pools are declared after the world and die first; without this removal the world's
    // destructor would walk over freed bodies.
    bodies.ForEachLive([&](uint32_t, detail::BodySlot& slot) { world->removeRigidBody(slot.body.get()); });
}

detail::BodySlot* PhysicsWorld::Impl::Get(BodyId id) { return bodies.Get(id.index, id.generation); }
const detail::BodySlot* PhysicsWorld::Impl::Get(BodyId id) const { return bodies.Get(id.index, id.generation); }
detail::JointSlot* PhysicsWorld::Impl::Get(JointId id) { return joints.Get(id.index, id.generation); }
const detail::JointSlot* PhysicsWorld::Impl::Get(JointId id) const { return joints.Get(id.index, id.generation); }

PhysicsWorld::PhysicsWorld(const PhysicsWorldDef& def) : impl_(std::make_unique<Impl>(def)) {}
PhysicsWorld::~PhysicsWorld() = default;

float PhysicsWorld::FixedStep() const { return impl_->def.fixedStep; }
uint64_t PhysicsWorld::StepCount() const { return impl_->stepCount; }

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    impl_->def.gravity = gravity;
    impl_->world->setGravity(detail::ToBt(gravity));
}

glm::vec3 PhysicsWorld::Gravity() const { return impl_->def.gravity; }

void PhysicsWorld::Step() {
    Impl& w = *impl_;
    const int substeps = w.def.substeps;
    // With fixedStep 0.02 and 4 substeps, h is 0.005 s.
    const float h = w.def.fixedStep / float(substeps);

    // Impulses land once, before the first substep.
    w.bodies.ForEachLive([](uint32_t, detail::BodySlot& slot) {
        if (slot.def.isStatic || slot.def.isKinematic) return;
        btRigidBody& body = *slot.body;
        if (slot.impulse != glm::vec3(0.0f)) body.applyCentralImpulse(detail::ToBt(slot.impulse));
        if (slot.angularImpulse != glm::vec3(0.0f)) body.applyTorqueImpulse(detail::ToBt(slot.angularImpulse));
        // Cleared before the substeps, so an impulse counts once however many substeps follow.
        slot.impulse = slot.angularImpulse = glm::vec3(0.0f);
    });

    for (int k = 0; k < substeps; ++k) {
        // Fraction of the step reached when this substep ends: 0.25, 0.5, 0.75 and 1 for 4
        // substeps, so the last one lands on the target itself.
        const float t = float(k + 1) / float(substeps);
        w.bodies.ForEachLive([t](uint32_t, detail::BodySlot& slot) {
            if (slot.def.isStatic) return;
            btRigidBody& body = *slot.body;
            if (slot.def.isKinematic) {
                if (!slot.hasKinematicTarget) return;
                // Bullet derives the kinematic velocity from the previous transform when the step starts.
                const Pose p{glm::mix(slot.kinematicStart.position, slot.kinematicTarget.position, t),
                             glm::slerp(slot.kinematicStart.rotation, slot.kinematicTarget.rotation, t)};
                // Bullet places a body by its centre of mass, while targets are transform poses,
                // hence the conversion.
                body.setWorldTransform(Impl::ComTransform(slot, p));
                return;
            }
            // Bullet clears forces after every stepSimulation call, so they are re-applied per substep.
            if (slot.force != glm::vec3(0.0f)) body.applyCentralForce(detail::ToBt(slot.force));
            // The full amount goes in each time: 10 N over 4 substeps of 0.005 s adds up to 0.2
            // N·s, the same as one step of 0.02 s.
            if (slot.torque != glm::vec3(0.0f)) body.applyTorque(detail::ToBt(slot.torque));
        });
        // Zero as the maximum substep count makes Bullet take a single step of exactly h, with no
        // time accumulator or interpolation of its own.
        w.world->stepSimulation(h, 0, h);
    }
    // Waits until the last substep is done, so a released limit stays out for the whole Step.
    w.RestoreReleasedLimits();

    w.bodies.ForEachLive([](uint32_t, detail::BodySlot& slot) {
        slot.force = slot.torque = glm::vec3(0.0f);
        if (slot.def.isKinematic && slot.hasKinematicTarget) {
            // A target serves one Step; if no new one arrives, the next Step takes the branch
            // below and stops the body.
            slot.hasKinematicTarget = false;
        } else if (slot.def.isKinematic) {
            // A kinematic body left alone stops: Bullet would otherwise keep its last derived velocity.
            slot.body->setLinearVelocity(btVector3(0, 0, 0));
            slot.body->setAngularVelocity(btVector3(0, 0, 0));
        }
        // The old pose must be saved before it is overwritten, as interpolation needs both.
        slot.previousPose = slot.pose;
        slot.pose = Impl::TransformPose(slot);
    });
    ++w.stepCount;
    w.CollectContacts();
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) { impl_->filter.SetLayerCollision(a, b, collide); }

bool PhysicsWorld::GetLayerCollision(int a, int b) const { return impl_->filter.GetLayerCollision(a, b); }

void PhysicsWorld::SetGroupSelfCollision(uint32_t group, bool collide) {
    impl_->filter.SetGroupSelfCollision(group, collide);
}

std::span<const ContactPair> PhysicsWorld::Contacts() const { return impl_->contacts; }

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 from, glm::vec3 to, uint32_t layerMask) const {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& a, const btVector3& b, const detail::SlotPool<detail::BodySlot>& s, uint32_t mask)
            : ClosestRayResultCallback(a, b), slots(s), layerMask(mask) {}
        // Replaces Bullet's group and mask test entirely; the slot's definition alone decides what
        // the ray can hit.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const int index = object->getUserIndex();
            if (index < 0) return false;
            if (!slots.IsAlive(uint32_t(index))) return false;
            const auto& slot = slots.At(uint32_t(index));
            // With layerMask 5 (binary 101), layer 2 gives 5 >> 2 = 1 and is tested, while layer 1
            // gives 2, whose low bit is 0, and is skipped.
            return !slot.def.collider.isTrigger && slot.def.collider.enabled && ((layerMask >> slot.def.layer) & 1u);
        }
        const detail::SlotPool<detail::BodySlot>& slots;
        uint32_t layerMask;
    };
    Callback callback(detail::ToBt(from), detail::ToBt(to), impl_->bodies, layerMask);
    impl_->world->rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
    if (!callback.hasHit()) return std::nullopt;
    // The index cannot be negative here, because needsCollision turned such objects away.
    const uint32_t index = uint32_t(callback.m_collisionObject->getUserIndex());
    const auto& slot = impl_->bodies.At(index);
    // The hit fraction runs from 0 at from to 1 at to: a 10 m segment hit at 0.5 gives a distance
    // of 5 m.
    return RaycastHit{.body = impl_->IdOf(index),
                      .userData = slot.def.userData,
                      .point = detail::ToGlm(callback.m_hitPointWorld),
                      .normal = detail::ToGlm(callback.m_hitNormalWorld),
                      .distance = glm::length(to - from) * float(callback.m_closestHitFraction)};
}

}  // namespace engine
