/*
 * Runs one physics world for a context and links its bodies to game objects through numeric ids.
 * Each fixed step lets bodies and ragdolls prepare, advances the world, lets them take the
 * results, then reports contacts to components. Objects are held by weak references, so one
 * destroyed during a callback is skipped, not touched.
 */
#include "engine/scene/PhysicsScene.h"

#include <algorithm>
#include <chrono>

#include "engine/scene/RagdollComponent.h"
#include "engine/scene/Rigidbody.h"

namespace engine {
namespace {
// The physics scene a context runs (the one made last in it).
struct PhysicsSlot {
    // Not owned; the scene's destructor clears it.
    PhysicsScene* current = nullptr;
};
}  // namespace

PhysicsScene::PhysicsScene(const PhysicsWorldDef& def, Context& context) : world_(def), context_(context) {
    context_.Get<PhysicsSlot>().current = this;
}

PhysicsScene::~PhysicsScene() {
    PhysicsSlot& slot = context_.Get<PhysicsSlot>();
    // A newer scene may have taken the slot, and destroying the older one must not clear it.
    if (slot.current == this) slot.current = nullptr;
}

PhysicsScene* PhysicsScene::Current() { return Context::Current().Get<PhysicsSlot>().current; }

// The id is what contact pairs carry as user data; ObjectOf turns it back, giving nullptr for an
// unknown or destroyed object.
uint64_t PhysicsScene::IdOf(GameObject& object) {
    auto id = static_cast<uint64_t>(object.GetInstanceID());
    objects_[id] = Ref<GameObject>(&object);
    return id;
}

GameObject* PhysicsScene::ObjectOf(uint64_t id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.Get();
}

void PhysicsScene::Add(Rigidbody* body) { bodies_.push_back(body); }
void PhysicsScene::Remove(Rigidbody* body) {
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), body), bodies_.end());
}
void PhysicsScene::Add(RagdollComponent* ragdoll) { ragdolls_.push_back(ragdoll); }
void PhysicsScene::Remove(RagdollComponent* ragdoll) {
    ragdolls_.erase(std::remove(ragdolls_.begin(), ragdolls_.end(), ragdoll), ragdolls_.end());
}

// The lists are walked directly, so BeforeStep and AfterStep must not add or remove bodies or
// ragdolls. Contacts come after AfterStep, so callbacks see the new state.
void PhysicsScene::FixedStep() {
    for (Rigidbody* body : bodies_) body->BeforeStep();
    for (RagdollComponent* ragdoll : ragdolls_) ragdoll->BeforeStep();
    auto start = std::chrono::steady_clock::now();
    world_.Step();
    // Adds up the time of the world step alone, without the callbacks around it.
    worldStepSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (Rigidbody* body : bodies_) body->AfterStep();
    for (RagdollComponent* ragdoll : ragdolls_) ragdoll->AfterStep();
    DispatchContacts();
    // Forget objects that are gone.
    for (auto it = objects_.begin(); it != objects_.end();) {
        it = it->second ? std::next(it) : objects_.erase(it);
    }
}

void PhysicsScene::DispatchContacts() {
    // Copy what we need first: a callback may destroy bodies, which edits the world's report.
    struct Pending {
        Ref<GameObject> a, b;
        std::vector<glm::vec3> points;
    };
    std::vector<Pending> pending;
    for (const ContactPair& pair : world_.Contacts()) {
        GameObject* a = ObjectOf(pair.userDataA);
        GameObject* b = ObjectOf(pair.userDataB);
        // Skips pairs with a missing object and contacts between two parts of the same one.
        if (!a || !b || a == b) continue;
        Pending p{Ref<GameObject>(a), Ref<GameObject>(b), {}};
        p.points.reserve(pair.points.size());
        for (const ContactPoint& cp : pair.points) p.points.push_back(cp.point);
        pending.push_back(std::move(p));
    }
    auto deliver = [](GameObject* self, GameObject* other, const std::vector<glm::vec3>& points) {
        Collision collision{other, self, points};
        // Components are listed as references first, since a callback may add or destroy some
        // while the loop runs.
        std::vector<Ref<Component>> targets;
        for (auto& c : self->Components()) targets.emplace_back(c.get());
        for (auto& ref : targets) {
            Component* c = ref.Get();
            if (c && c->IsActiveAndEnabled()) c->OnCollisionStay(collision);
        }
    };
    for (Pending& p : pending) {
        if (p.a && p.b) deliver(p.a.Get(), p.b.Get(), p.points);
        // Checked again because the first delivery may have destroyed either object.
        if (p.a && p.b) deliver(p.b.Get(), p.a.Get(), p.points);
    }
}

}  // namespace engine
