/*
 * Builds the humanoid test figure: an animated model under a root object, and beside it a ragdoll
 * whose muscles take the model's bones as targets. The skeleton and the idle controller are made
 * once and shared by every figure. The build order matters: the model is posed first, then the
 * ragdoll gets its targets, and only then do its two phases run. The floor is a separate static
 * box.
 */
#include "SceneFigure.h"

#include <cstdio>
#include <cstdlib>

#include "engine/anim/AnimatorControllerDef.h"
#include "engine/anim/Clip.h"
#include "engine/anim/StandardHumanoid.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/scene/Rigidbody.h"

using namespace engine;

namespace testsupport {

std::shared_ptr<const Skeleton> FigureSkeleton() {
    static auto skeleton = std::make_shared<const Skeleton>(*Skeleton::Create(MakeStandardHumanoid()));
    return skeleton;
}

std::shared_ptr<const AnimatorController> IdleController() {
    static std::shared_ptr<const AnimatorController> controller = [] {
        auto clip = std::make_shared<Clip>();
        clip->name = "Idle";
        clip->length = 2.0f;
        clip->loop = true;
        // Arms down from the T-pose, a slight breathing bend of the spine.
        clip->tracks.push_back({HumanoidBone::LeftUpperArm, {{0.0f, Euler(0, 0, 80)}, {2.0f, Euler(0, 0, 80)}}});
        clip->tracks.push_back({HumanoidBone::RightUpperArm, {{0.0f, Euler(0, 0, -80)}, {2.0f, Euler(0, 0, -80)}}});
        // The first and last keys are equal, so the looping clip closes without a jump; the bend
        // peaks at 2 degrees halfway, after one second.
        clip->tracks.push_back(
            {HumanoidBone::Spine, {{0.0f, Euler(0, 0, 0)}, {1.0f, Euler(2, 0, 0)}, {2.0f, Euler(0, 0, 0)}}});
        AnimatorControllerDef def;
        def.name = "IdleOnly";
        def.clips = {clip};
        AnimatorLayerDef layer;
        layer.name = "Base";
        layer.states = {AnimatorStateDef{.name = "Idle", .tag = "Idle", .clip = "Idle"}};
        layer.defaultState = "Idle";
        def.layers = {layer};
        std::string error;
        auto made = AnimatorController::Create(def, &error);
        // A definition that fails to build ends the test program with its message, so callers
        // never receive a null controller.
        if (!made) {
            std::fprintf(stderr, "test idle controller: %s\n", error.c_str());
            std::abort();
        }
        return made;
    }();
    return controller;
}

SceneFigure MakeSceneFigure(Runtime& rt, glm::vec3 position, float yawDegrees, uint32_t group) {
    SceneFigure f;
    Scene& scene = rt.GetScene();
    f.root = scene.CreateGameObject("Role");
    f.root->transform().SetPositionAndRotation(position, Euler(0, yawDegrees, 0));
    GameObject* model = scene.CreateGameObject("Model", &f.root->transform());
    f.animator = model->AddComponent<AnimatorComponent>([](AnimatorComponent& a) { a.skeleton = FigureSkeleton(); });
    f.animator->GetAnimator().SetController(IdleController());
    // A step of zero seconds poses the bones without advancing the clip.
    f.animator->Animate(0.0f);

    GameObject* rig = scene.CreateGameObject("Ragdoll", &f.root->transform());
    f.ragdoll = rig->AddComponent<RagdollComponent>(
        [&](RagdollComponent& r) { r.def = MakeHumanoidRagdollDef({.group = group}); });
    // Muscle i follows targets[i], so this order must match the order of the muscles in the
    // ragdoll definition, and the definition may have at most 16 of them.
    const HumanoidBone targets[] = {
        HumanoidBone::Hips,         HumanoidBone::LeftUpperLeg,  HumanoidBone::RightUpperLeg,
        HumanoidBone::LeftLowerLeg, HumanoidBone::RightLowerLeg, HumanoidBone::LeftFoot,
        HumanoidBone::RightFoot,    HumanoidBone::Spine,         HumanoidBone::Chest,
        HumanoidBone::Head,         HumanoidBone::LeftUpperArm,  HumanoidBone::RightUpperArm,
        HumanoidBone::LeftLowerArm, HumanoidBone::RightLowerArm, HumanoidBone::LeftHand,
        HumanoidBone::RightHand};
    f.ragdoll->SetTargetRoot(&model->transform());
    for (int i = 0; i < f.ragdoll->MuscleCount(); ++i) {
        f.ragdoll->SetMuscleTarget(i, f.animator->GetBoneTransform(targets[i]));
    }
    // Build runs only if Initiate succeeded. On failure the figure is still returned with its
    // pointers set, so callers need to check built.
    f.built = f.ragdoll->Initiate() && f.ragdoll->Build();
    return f;
}

void MakeFloor(Runtime& rt) {
    GameObject* floor = rt.GetScene().CreateGameObject("Floor");
    // With a half height of 0.5, a centre at y = -0.5 puts the top face at y = 0.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<CapsuleCollider>([](CapsuleCollider& c) {
        // The component is a CapsuleCollider, but its definition's shape makes it a box, here 40
        // by 1 by 40.
        c.def.shape = ColliderShape::Box;
        c.def.halfExtents = {20, 0.5f, 20};
        c.def.material.friction = 0.8f;
    });
    floor->AddComponent<Rigidbody>([](Rigidbody& r) { r.def.isStatic = true; });
}

}  // namespace testsupport
