/*
 * Drives a physical ragdoll from an animated skeleton and carries the result to the bone objects
 * and the drawn solids. Awake makes one bone object and one empty target slot per entry of
 * def.muscles, so a muscle index means the same entry in def, bones_, targets_ and the Ragdoll.
 * Initiate then fits the simulation to the targets, and Build creates the bodies and registers the
 * component with the PhysicsScene. After that FeedTargets passes animated poses in, BeforeStep
 * runs the ragdoll's fixed update, AfterStep copies body poses onto the bone objects, and
 * UpdateVisuals turns those into matrices for the ShapeRenderers.
 */
#include "engine/scene/RagdollComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/PhysicsScene.h"
#include "engine/scene/ShapeRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {
// The live built ragdolls of a context, in the order they registered.
struct RagdollComponentRegistry {
    std::vector<RagdollComponent*> all;
};
std::vector<RagdollComponent*>& Registry(const GameObject& object) {
    return object.scene().context().Get<RagdollComponentRegistry>().all;
}
}  // namespace

const std::vector<RagdollComponent*>& RagdollComponent::All() {
    return Context::Current().Get<RagdollComponentRegistry>().all;
}

void RagdollComponent::Awake() {
    Scene& scene = gameObject().scene();
    bones_.clear();
    for (const MuscleDef& muscle : def.muscles) {
        GameObject* bone = scene.CreateGameObject(muscle.name, &transform());
        bone->layer = def.layer;
        bones_.emplace_back(bone);
    }
    // The slots start empty, and Initiate fails until SetMuscleTarget has filled every one.
    targets_.assign(def.muscles.size(), Ref<Transform>());
}

// Works at whatever stage the component got to: the erase finds nothing if Build never succeeded,
// and registered_ guards the removal from the scene.
void RagdollComponent::OnDestroy() {
    std::erase(Registry(gameObject()), this);
    if (PhysicsScene* scene = PhysicsScene::Current(); scene && registered_) scene->Remove(this);
    ragdoll_.reset();  // its bodies go while the world still exists
}

Transform* RagdollComponent::MuscleTarget(int muscle) const {
    if (muscle < 0 || muscle >= static_cast<int>(targets_.size())) return nullptr;
    return targets_[static_cast<size_t>(muscle)].Get();
}

void RagdollComponent::SetMuscleTarget(int muscle, Transform* target) {
    if (muscle < 0 || muscle >= static_cast<int>(targets_.size())) return;
    targets_[static_cast<size_t>(muscle)].Reset(target);
}

GameObject* RagdollComponent::BoneObject(int muscle) const {
    if (muscle < 0 || muscle >= static_cast<int>(bones_.size())) return nullptr;
    return bones_[static_cast<size_t>(muscle)].Get();
}

int RagdollComponent::MuscleOf(const GameObject* bone) const {
    for (size_t i = 0; i < bones_.size(); ++i) {
        // The test on bone keeps a null argument from matching a slot whose Ref yields null.
        if (bone && bones_[i].Get() == bone) return static_cast<int>(i);
    }
    return -1;
}

// Stops at the first missing target, which leaves `out` resized but only partly refreshed, so
// callers must not use it after false.
bool RagdollComponent::ReadTargets(std::vector<Pose>& out) const {
    out.resize(targets_.size());
    for (size_t i = 0; i < targets_.size(); ++i) {
        Transform* t = targets_[i].Get();
        if (!t) return false;
        out[i] = Pose{t->Position(), t->Rotation()};
    }
    return true;
}

bool RagdollComponent::Initiate() {
    PhysicsScene* scene = PhysicsScene::Current();
    if (!scene) {
        Log("ragdoll \"" + gameObject().name + "\" has no physics scene");
        return false;
    }
    if (!ReadTargets(targetPoses_)) {
        Log("ragdoll \"" + gameObject().name + "\" lacks a target for a muscle");
        return false;
    }
    // Bodies carry their bone object's id, so contacts reach the components on it.
    RagdollDef withIds = def;
    // The ids go into a copy, so def itself stays unchanged. bones_ was sized at Awake, so
    // def.muscles must not have grown since.
    for (size_t i = 0; i < withIds.muscles.size(); ++i) {
        if (GameObject* bone = bones_[i].Get()) withIds.muscles[i].userData = scene->IdOf(*bone);
    }
    ragdoll_ = std::make_unique<Ragdoll>(scene->World(), withIds);
    if (Transform* root = targetRoot_.Get()) {
        ragdoll_->SetTargetRoot(static_cast<uint64_t>(root->GetInstanceID()));
        ragdoll_->SetTargetRootPose(Pose{root->Position(), root->Rotation()});
    }
    ragdoll_->SetTargetPoses(targetPoses_, 0.0f);
    return ragdoll_->Initiate();
}

// Needs the Ragdoll that Initiate made. Registration comes after the bodies exist, so a failed
// Build leaves the component out of both the registry and the scene's list.
bool RagdollComponent::Build() {
    PhysicsScene* scene = PhysicsScene::Current();
    if (!ragdoll_ || !scene) return false;
    ragdoll_->events = events;
    if (!ragdoll_->Build()) return false;
    Registry(gameObject()).push_back(this);
    scene->Add(this);
    registered_ = true;
    // Puts the bone objects on their bodies at once instead of leaving them at their old pose
    // until the first step.
    AfterStep();
    return true;
}

void RagdollComponent::Hit(int muscle, float unpin, const glm::vec3& force, const glm::vec3& point) {
    if (IsBuilt()) ragdoll_->Hit(muscle, unpin, force, point);
}

void RagdollComponent::SetDead() {
    if (IsBuilt()) ragdoll_->SetDead();
}

// One missing target skips the whole feed, so the ragdoll keeps the targets it was last given.
void RagdollComponent::FeedTargets(float dt) {
    if (!IsBuilt() || !ReadTargets(targetPoses_)) return;
    if (Transform* root = targetRoot_.Get()) ragdoll_->SetTargetRootPose(Pose{root->Position(), root->Rotation()});
    ragdoll_->SetTargetPoses(targetPoses_, dt);
}

void RagdollComponent::BeforeStep() {
    if (IsBuilt()) ragdoll_->FixedUpdate();
}

namespace {

glm::mat4 LocalMatrix(const Transform& t) {
    return glm::translate(glm::mat4(1.0f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
           glm::scale(glm::mat4(1.0f), t.LocalScale());
}

// Once followsBody is set, WorldMatrix() ignores the transform, so the matrix has to be refreshed
// for every drawn frame.
void Dress(GameObject& object, const glm::mat4& world) {
    for (auto& c : object.Components()) {
        if (auto* shape = dynamic_cast<ShapeRenderer*>(c.get())) {
            shape->followsBody = true;
            shape->bodyWorld = world;
        }
    }
}

}  // namespace

void RagdollComponent::UpdateVisuals() {
    Transform* root = targetRoot_.Get();
    if (!root || !IsBuilt()) return;
    // Rebuilt on each call because targets can be replaced at any time; empty slots are left out.
    std::vector<std::pair<const Transform*, int>> muscleOf;
    for (size_t i = 0; i < targets_.size(); ++i) {
        if (Transform* t = targets_[i].Get()) muscleOf.emplace_back(t, static_cast<int>(i));
    }
    auto bodyMatrix = [&](const Transform* t) -> const GameObject* {
        for (auto& [target, muscle] : muscleOf) {
            if (target == t) return BoneObject(muscle);
        }
        return nullptr;
    };
    // Depth first from the target root: a muscle's bone takes its body's pose, any other bone rides on
    // its parent's drawn pose with its own animated local pose.
    std::vector<std::pair<Transform*, glm::mat4>> stack{{root, root->LocalToWorldMatrix()}};
    while (!stack.empty()) {
        auto [t, world] = stack.back();
        stack.pop_back();
        // The root keeps its animated matrix even if a muscle targets it.
        if (const GameObject* body = t != root ? bodyMatrix(t) : nullptr) {
            const Transform& b = body->transform();
            // A body supplies only position and rotation, so the scale comes from the animated
            // bone.
            world = glm::translate(glm::mat4(1.0f), b.Position()) * glm::mat4_cast(b.Rotation()) *
                    glm::scale(glm::mat4(1.0f), t->LossyScale());
        }
        Dress(t->gameObject(), world);
        // Children build on the replaced matrix: with an unrotated, unscaled arm body at x = 2, a
        // hand without a muscle at local x = 0.5 is drawn at x = 2.5, wherever the animation holds
        // the arm.
        for (Transform* child : t->Children()) stack.emplace_back(child, world * LocalMatrix(*child));
    }
}

void RagdollComponent::AfterStep() {
    if (!IsBuilt()) return;
    for (int i = 0; i < ragdoll_->MuscleCount(); ++i) {
        if (GameObject* bone = BoneObject(i)) {
            Pose p = ragdoll_->BonePose(i);
            // A NaN or infinity in one term survives the sum, so a single test covers all four
            // values.
            if (!std::isfinite(p.position.x + p.position.y + p.position.z + p.rotation.w)) {
                // Never hand a broken pose to the scene; say so once, the soak runs look for it.
                if (!reportedNonFinite_) Log("physics: non-finite pose of \"" + bone->name + "\"");
                reportedNonFinite_ = true;
                // The bone object keeps the transform it already had, and the remaining bones are
                // still updated.
                continue;
            }
            bone->transform().SetPositionAndRotation(p.position, p.rotation);
        }
    }
}

}  // namespace engine
