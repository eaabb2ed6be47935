#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Rigidbody;
class RagdollComponent;

/// The physics world of the running game, tied to game objects: before each 0.02 s step kinematic
/// bodies follow their transforms and ragdolls drive their muscles; after it dynamic bodies write
/// their transforms and every pair in contact reaches OnCollisionStay of the components on both
/// objects, in the world's stable order. Owned by the Runtime; Current() finds the current context's.
class PhysicsScene {
public:
    /// The physics of `context`: made current there (it replaces any scene made before).
    explicit PhysicsScene(const PhysicsWorldDef& def = {}, Context& context = Context::Current());
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    /// The scene of the current context's Runtime, or nullptr.
    static PhysicsScene* Current();

    PhysicsWorld& World() { return world_; }
    /// One fixed step (the runtime calls it in the physics phase).
    void FixedStep();
    /// Wall seconds spent inside the world's own step so far (for measuring our overhead over it).
    double WorldStepSeconds() const { return worldStepSeconds_; }

    /// The id bodies carry for `object`, so contacts find it again.
    uint64_t IdOf(GameObject& object);
    /// The object behind a body's id, nullptr once it is gone.
    GameObject* ObjectOf(uint64_t id) const;

    void Add(Rigidbody* body);
    void Remove(Rigidbody* body);
    void Add(RagdollComponent* ragdoll);
    void Remove(RagdollComponent* ragdoll);

private:
    void DispatchContacts();
    PhysicsWorld world_;
    Context& context_;
    std::unordered_map<uint64_t, Ref<GameObject>> objects_;
    std::vector<Rigidbody*> bodies_;
    std::vector<RagdollComponent*> ragdolls_;
    double worldStepSeconds_ = 0;
};

}  // namespace engine
