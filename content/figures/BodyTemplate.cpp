#include "content/figures/BodyTemplate.h"

#include <vector>

#include "content/figures/CharacterModels.h"
#include "content/figures/FigureSkeleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ragdoll/HumanoidRagdoll.h"
#include "engine/scene/PhysicsScene.h"
#include "engine/scene/RagdollComponent.h"
#include "engine/scene/Rigidbody.h"
#include "fighters/Role.h"

namespace content {

namespace {

// Every body gets its own group so that its bones never touch each other but touch the other body.
uint32_t NextGroup() {
    // The template asks for a number on each run, so two bodies from one template differ too: the
    // first body built gets 100, the next 101.
    static uint32_t next = 100;
    return next++;
}

// The placeholder skeleton: plain transforms in the standard T-pose, named so they contain the
// model bones' names. Models fit it to their own rest pose when they are built under the body.
std::vector<engine::Transform*> MakePlaceholderBones(engine::Scene& scene, engine::GameObject& root, int layer) {
    // Default proportions are enough here, since a model built later overwrites these rest poses
    // with its own.
    const engine::SkeletonDef def = MakeFigureSkeletonDef();
    std::vector<engine::Transform*> bones;
    for (const engine::BoneDef& b : def.bones) {
        // A parent must come before its children in def.bones, because its transform is looked up
        // among those already made. A negative parent index hangs the bone on the root itself.
        engine::Transform* parent = b.parent < 0 ? &root.transform() : bones[static_cast<size_t>(b.parent)];
        engine::GameObject* bone = scene.CreateGameObject(PlaceholderBoneName(b.humanoid), parent);
        bone->layer = layer;
        bone->transform().SetLocalPosition(b.restPosition);
        bone->transform().SetLocalRotation(b.restRotation);
        bones.push_back(&bone->transform());
    }
    // The order is that of def.bones, which the muscle loop in BodyTemplate relies on.
    return bones;
}

}  // namespace

engine::Template BodyTemplate(const BodyTemplateDef& def) {
    // def is captured by value because the template outlives this call, and the two side templates
    // pass a temporary.
    return engine::Template{[def](engine::Scene& scene, engine::Transform* parent) {
        const uint32_t group = NextGroup();
        // The loop also pairs the root layer with itself, so two stand capsules ignore each other.
        // The setting belongs to the world, not to this body; with no world running it is skipped.
        if (engine::PhysicsScene* physics = engine::PhysicsScene::Current()) {
            for (int layer = 0; layer < engine::kLayerCount; ++layer)
                physics->World().SetLayerCollision(def.rootLayer, layer, false);
        }
        engine::GameObject* root = scene.CreateGameObject("Role", parent);
        Role* role = root->AddComponent<Role>([](Role& r) {
            r.roleAttackObj = AttackerModels();
            r.roleDefenseObj = DefenderModels();
        });

        // The placeholder: the stand body the model root takes over, and the first targets.
        engine::GameObject* placeholder = scene.CreateGameObject("Placeholder", &root->transform());
        placeholder->layer = def.rootLayer;
        placeholder->AddComponent<engine::CapsuleCollider>([&](engine::CapsuleCollider& c) {
            c.def.shape = engine::ColliderShape::Capsule;
            // The centre is fixed, so another standHeight moves both ends of the capsule and not
            // just its top.
            c.def.centre = {0.0f, 1.0f, 0.0f};
            c.def.radius = def.standRadius;
            c.def.height = def.standHeight;
            c.def.direction = 1;
        });
        placeholder->AddComponent<engine::Rigidbody>([&](engine::Rigidbody& r) {
            r.def.mass = def.totalMass;
            r.def.isKinematic = true;
            r.def.useGravity = false;
            r.def.constraints = engine::kFreezeRotation;
            r.def.layer = def.rootLayer;
            r.def.group = group;
        });
        const std::vector<engine::Transform*> bones = MakePlaceholderBones(scene, *placeholder, def.rootLayer);

        engine::GameObject* rigObject = scene.CreateGameObject("Ragdoll", &root->transform());
        auto* rig = rigObject->AddComponent<engine::RagdollComponent>([&](engine::RagdollComponent& r) {
            r.def =
                engine::MakeHumanoidRagdollDef({.totalMass = def.totalMass, .layer = def.boneLayer, .group = group});
            // The hooks' names say which event drives each; a destroyed body hears nothing.
            engine::Ref<Role> hooks(role);
            r.events.onLostBalance = [hooks] {
                if (Role* b = hooks.Get()) b->RoleLoseBalance();
            };
            r.events.onRegainedBalance = [hooks] {
                if (Role* b = hooks.Get()) b->RoleRegainBalance();
            };
            r.events.onGetUp = [hooks](bool frontUp) {
                if (Role* b = hooks.Get()) b->RoleClampToStand(frontUp);
            };
        });
        // FitPlaceholderToModel finds the bones through this target root; without it a model would
        // leave them in the default proportions.
        rig->SetTargetRoot(&placeholder->transform());
        // This must be the same definition MakePlaceholderBones used: index b picks a bone here
        // and its transform in bones.
        const engine::SkeletonDef skeleton = MakeFigureSkeletonDef();
        for (int i = 0; i < rig->MuscleCount(); ++i) {
            const engine::HumanoidBone bone = MuscleBone(i);
            for (size_t b = 0; b < skeleton.bones.size(); ++b) {
                // A muscle whose bone is not in the skeleton gets no target from this loop.
                if (skeleton.bones[b].humanoid == bone) rig->SetMuscleTarget(i, bones[b]);
            }
        }
        role->ragdoll.Reset(rig);
        return root;
    }};
}

// Fields not named keep their defaults, so the two sides differ in bone layer alone and share
// mass, capsule size and root layer.
engine::Template AttackBodyTemplate() { return BodyTemplate({.boneLayer = kAttackerBoneLayer}); }

engine::Template DefenseBodyTemplate() { return BodyTemplate({.boneLayer = kDefenderBoneLayer}); }

}  // namespace content
