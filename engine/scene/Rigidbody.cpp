/*
 * Ties one world body to its object's transform and collider. Awake and ApplyDef both build the
 * world's definition through WorldDef, so pose, capsule and contact id are taken from the object
 * each time. Around each step data flows one way per body: BeforeStep sends a kinematic transform
 * into the world, AfterStep brings a dynamic pose back. The world is looked up through
 * PhysicsScene::Current() on every call, and without one the methods do nothing or return zero or
 * false.
 */
#include "engine/scene/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/PhysicsScene.h"

namespace engine {

PhysicsWorld* Rigidbody::World() const {
    PhysicsScene* scene = PhysicsScene::Current();
    return scene ? &scene->World() : nullptr;
}

void Rigidbody::Awake() {
    PhysicsScene* scene = PhysicsScene::Current();
    if (!scene) {
        Log("Rigidbody on \"" + gameObject().name + "\" without a physics scene: it stays inert");
        return;
    }
    body_ = scene->World().CreateBody(WorldDef(*scene));
    scene->Add(this);
}

// Works on a copy, so def never picks up the pose or id. A CapsuleCollider on the object overrides
// def.collider; without one, def.collider stands.
RigidbodyDef Rigidbody::WorldDef(PhysicsScene& scene) {
    RigidbodyDef d = def;
    d.position = transform().Position();
    d.rotation = transform().Rotation();
    if (auto* capsule = gameObject().GetComponent<CapsuleCollider>()) d.collider = capsule->def;
    d.userData = scene.IdOf(gameObject());
    return d;
}

void Rigidbody::ApplyDef(const RigidbodyDef& body) {
    def = body;
    PhysicsScene* scene = PhysicsScene::Current();
    if (!scene || !scene->World().IsValid(body_)) return;
    scene->World().ApplyDef(body_, WorldDef(*scene));
}

void CapsuleCollider::ApplyDef(const ColliderDef& collider) {
    def = collider;
    const auto* body = gameObject().GetComponent<Rigidbody>();
    PhysicsWorld* world = body ? body->World() : nullptr;
    // With no body made yet, only def changes, and Awake reads it later through WorldDef.
    if (!world || !world->IsValid(body->Body())) return;
    // Re-making the shape re-inserts the body: skip it when nothing changed.
    if (world->GetCollider(body->Body()) != collider) world->SetCollider(body->Body(), collider);
}

void Rigidbody::OnDestroy() {
    if (PhysicsScene* scene = PhysicsScene::Current()) {
        scene->Remove(this);
        scene->World().DestroyBody(body_);
    }
    // Clears the handle even when there is no scene, so Body() no longer names the old body.
    body_ = {};
}

glm::vec3 Rigidbody::Velocity() const { return World() ? World()->GetVelocity(body_) : glm::vec3(0.0f); }
void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (World()) World()->SetVelocity(body_, v);
}
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (World()) World()->AddForce(body_, force, mode);
}
void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode) {
    if (World()) World()->AddForceAtPosition(body_, force, point, mode);
}
bool Rigidbody::IsKinematic() const { return World() && World()->IsKinematic(body_); }
void Rigidbody::SetKinematic(bool kinematic) {
    // def is kept in step with the world, so a later WorldDef does not undo the switch.
    def.isKinematic = kinematic;
    if (World()) World()->SetKinematic(body_, kinematic);
}

void Rigidbody::BeforeStep() {
    PhysicsWorld* world = World();
    // Static bodies are left out here and in AfterStep: neither side moves the other.
    if (!world || !world->IsKinematic(body_) || def.isStatic) return;
    world->MoveKinematic(body_, Pose{transform().Position(), transform().Rotation()});
}

void Rigidbody::AfterStep() {
    PhysicsWorld* world = World();
    if (!world || world->IsKinematic(body_) || def.isStatic || !world->IsValid(body_)) return;
    Pose p = world->GetPose(body_);
    transform().SetPositionAndRotation(p.position, p.rotation);
}

}  // namespace engine
