#include "content/figures/CharacterModels.h"

#include <map>
#include <memory>

#include "content/figures/FigureLooks.h"
#include "content/figures/FigureModelData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/AnimatorComponent.h"
#include "engine/scene/RagdollComponent.h"

namespace content {

namespace {

// The posing weight of the defender's limbs (0.8): from it on a foot goal is reached fully.
constexpr float kFootFullWeight = 0.8f;

void CollectTransforms(engine::Transform& root, std::vector<engine::Transform*>& out) {
    out.push_back(&root);
    for (engine::Transform* child : root.Children()) CollectTransforms(*child, out);
}

std::vector<engine::Template> MakeTemplates(const std::vector<FigureModelDef>& models) {
    std::vector<engine::Template> out;
    for (const FigureModelDef& m : models) out.push_back(CharacterModelTemplate(m));
    return out;
}

}  // namespace

void FitPlaceholderToModel(engine::Transform& bodyRoot, const engine::AnimatorComponent& model) {
    // Only a body's own ragdoll (a direct child), never one deeper down under the same parent.
    engine::RagdollComponent* rig = nullptr;
    for (engine::Transform* child : bodyRoot.Children()) {
        if (!rig) rig = child->gameObject().GetComponent<engine::RagdollComponent>();
    }
    engine::Transform* placeholder = rig ? rig->TargetRoot() : nullptr;
    if (!placeholder || !model.skeleton) return;
    std::vector<engine::Transform*> slots;
    CollectTransforms(*placeholder, slots);
    for (int i = 0; i < model.skeleton->BoneCount(); ++i) {
        const engine::BoneDef& bone = model.skeleton->Bone(i);
        for (engine::Transform* slot : slots) {
            if (bone.name.empty() || slot->gameObject().name.find(bone.name) == std::string::npos) continue;
            slot->SetLocalPosition(bone.restPosition);
            slot->SetLocalRotation(bone.restRotation);
        }
    }
}

engine::Template CharacterModelTemplate(const FigureModelDef& model) {
    std::string error;
    auto made = engine::Skeleton::Create(MakeFigureSkeletonDef(model.proportions), &error);
    if (!made) {
        engine::Log("figure model \"" + model.name + "\": bad skeleton: " + error);
        return engine::Template{[](engine::Scene&, engine::Transform*) -> engine::GameObject* { return nullptr; }};
    }
    auto skeleton = std::make_shared<const engine::Skeleton>(std::move(*made));
    return engine::Template{[skeleton, model](engine::Scene& scene, engine::Transform* parent) {
        engine::GameObject* root = scene.CreateGameObject("Model." + model.name, parent);
        auto* animator = root->AddComponent<engine::AnimatorComponent>([&](engine::AnimatorComponent& a) {
            a.skeleton = skeleton;
            // A posed foot at the posing weight goes all the way to the finger: one that stops at part of
            // its swing hangs well below the attacker's leg it was dragged onto.
            a.ik.settings.footFullWeight = kFootFullWeight;
        });
        DressFigure(*animator, model.look);
        if (parent) FitPlaceholderToModel(*parent, *animator);
        return root;
    }};
}

std::vector<engine::Template> AttackerModels() {
    static const std::vector<engine::Template> list = MakeTemplates(FigureModels().attackers);
    return list;
}

std::vector<engine::Template> DefenderModels() {
    static const std::vector<engine::Template> list = MakeTemplates(FigureModels().defenders);
    return list;
}

}  // namespace content
