/*
 * Builds the spectators around the fight from simple shapes on a scaled humanoid skeleton.
 * BuildOnlooker places a root turned toward the fight, puts an animated model under it, dresses
 * the model's bones and adds LookSpeed to the root. Skeletons are cached by rounded height and the
 * animator controller is cached once, so figures share both. The skeleton has to be set before
 * Dress runs, as the shapes hang on its bone transforms.
 */
#include "content/stages/OnlookerFigure.h"

#include <cmath>
#include <map>

#include "content/AssetPath.h"
#include "content/animators/PoseKeys.h"
#include "engine/anim/StandardHumanoid.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/AnimatorComponent.h"
#include "engine/scene/ShapeRenderer.h"
#include "fighters/LookSpeed.h"

namespace content {
namespace {

using engine::HumanoidBone;
using engine::ShapeKind;

// Where onlookers look: the middle of the fight.
constexpr glm::vec3 kFightCentre{0.0f, 0.0f, 0.75f};

// The height is a factor on the standard humanoid's lengths, not a measure in metres: 1 keeps them
// as they are. It is rounded to hundredths for the key, so 1.054 becomes 105 and gives a skeleton
// scaled by 1.05.
std::shared_ptr<const engine::Skeleton> SkeletonFor(float height) {
    // Few distinct heights are used; one skeleton per height, shared by every figure of it.
    static std::map<int, std::shared_ptr<const engine::Skeleton>> cache;
    const int key = static_cast<int>(std::lround(height * 100.0f));
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // Scaling from the key rather than the passed height makes the shared skeleton independent of
    // which figure asked first.
    const float h = static_cast<float>(key) / 100.0f;
    engine::HumanoidProportions p;
    // Lengths are scaled one by one, so a length missing from this list would keep its standard
    // size on every figure.
    for (float* length :
         {&p.upperLeg, &p.lowerLeg, &p.ankleHeight, &p.footLength, &p.hipHalfWidth, &p.spine, &p.chest, &p.chestToNeck,
          &p.neck, &p.shoulderHeight, &p.shoulderOffset, &p.clavicle, &p.upperArm, &p.lowerArm, &p.thumb})
        *length *= h;
    auto skeleton =
        std::make_shared<const engine::Skeleton>(*engine::Skeleton::Create(engine::MakeStandardHumanoid(p)));
    cache.emplace(key, skeleton);
    return skeleton;
}

// Leaves the shape out when the skeleton has no such bone, so Dress can ask for bones without
// checking each one.
void AddShape(engine::Transform* bone, ShapeKind kind, glm::vec3 size, glm::vec3 offset, glm::vec3 colour,
              glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    if (bone) engine::AddShape(bone->gameObject(), kind, size, offset, colour, rotation);
}

void Dress(engine::AnimatorComponent& figure, const OnlookerDef& def) {
    const float h = def.height;
    auto bone = [&](HumanoidBone b) { return figure.GetBoneTransform(b); };
    const engine::HumanoidProportions p;  // lengths below are the standard ones, scaled by h
    AddShape(bone(HumanoidBone::Hips), ShapeKind::Box, glm::vec3(0.3f, 0.16f, 0.2f) * h, {0, 0.02f * h, 0}, def.pants);
    AddShape(bone(HumanoidBone::Spine), ShapeKind::Box, glm::vec3(0.3f, 0.2f, 0.18f) * h, {0, 0.07f * h, 0}, def.shirt);
    AddShape(bone(HumanoidBone::Chest), ShapeKind::Box, glm::vec3(0.36f, 0.28f, 0.2f) * h, {0, 0.1f * h, 0}, def.shirt);
    AddShape(bone(HumanoidBone::Neck), ShapeKind::Capsule, glm::vec3(0.09f, 0.1f, 0.09f) * h, {0, 0.05f * h, 0},
             def.skin);
    AddShape(bone(HumanoidBone::Head), ShapeKind::Sphere, glm::vec3(0.22f * h), {0, 0.1f * h, 0.01f * h}, def.skin);
    // The hair is a slightly smaller sphere moved up by 0.035 and back by 0.03 (times h) from the
    // head's. It therefore covers the crown and the back and leaves the face showing.
    AddShape(bone(HumanoidBone::Head), ShapeKind::Sphere, glm::vec3(0.215f * h), {0, 0.135f * h, -0.02f * h}, def.hair);
    for (float side : {-1.0f, 1.0f}) {
        const bool left = side < 0.0f;
        // Arms run along ±x in the rest pose; a capsule's long axis is its local y.
        const glm::quat alongX = engine::Euler(0, 0, 90);
        // Each limb capsule is as long as its bone and centred half that length along it, so it
        // reaches from joint to joint. Legs hang along -y and need no rotation.
        AddShape(bone(left ? HumanoidBone::LeftUpperArm : HumanoidBone::RightUpperArm), ShapeKind::Capsule,
                 glm::vec3(0.095f, p.upperArm, 0.095f) * h, {side * p.upperArm * 0.5f * h, 0, 0}, def.shirt, alongX);
        AddShape(bone(left ? HumanoidBone::LeftLowerArm : HumanoidBone::RightLowerArm), ShapeKind::Capsule,
                 glm::vec3(0.08f, p.lowerArm, 0.08f) * h, {side * p.lowerArm * 0.5f * h, 0, 0}, def.skin, alongX);
        AddShape(bone(left ? HumanoidBone::LeftHand : HumanoidBone::RightHand), ShapeKind::Sphere, glm::vec3(0.09f * h),
                 {side * 0.04f * h, 0, 0}, def.skin);
        AddShape(bone(left ? HumanoidBone::LeftUpperLeg : HumanoidBone::RightUpperLeg), ShapeKind::Capsule,
                 glm::vec3(0.13f, p.upperLeg, 0.13f) * h, {0, -p.upperLeg * 0.5f * h, 0}, def.pants);
        AddShape(bone(left ? HumanoidBone::LeftLowerLeg : HumanoidBone::RightLowerLeg), ShapeKind::Capsule,
                 glm::vec3(0.11f, p.lowerLeg, 0.11f) * h, {0, -p.lowerLeg * 0.5f * h, 0}, def.pants);
        // The foot box is pushed forward: at height 1 it runs from z -0.06 behind the ankle to
        // 0.18 in front. Shoes are the trouser colour at half brightness.
        AddShape(bone(left ? HumanoidBone::LeftFoot : HumanoidBone::RightFoot), ShapeKind::Box,
                 glm::vec3(0.1f, 0.08f, 0.24f) * h, glm::vec3(0, -0.045f, 0.06f) * h, def.pants * 0.5f);
    }
}

}  // namespace

// Only a successful result is kept. After a failure the cache stays empty and the next call loads
// the clips again. The error text is optional, so callers may pass null.
std::shared_ptr<const engine::AnimatorController> OnlookerController(std::string* error) {
    static std::shared_ptr<const engine::AnimatorController> cached;
    if (cached) return cached;
    auto clips = LoadPoseClips(AssetPath("stages/onlooker_clips.json"));
    if (!clips) {
        if (error) *error = clips.Error();
        return nullptr;
    }
    using engine::ConditionMode;
    // Both states name their clip, so the loaded file has to supply "Idle" and "Cheer". The only
    // transition leads from Idle to Cheer on the trigger; none is defined for the way back.
    engine::AnimatorControllerDef def{
        .name = "Onlooker",
        .clips = clips.Value(),
        .parameters = {{.name = "ToCheer", .type = engine::AnimatorParameterType::Trigger}},
        .layers = {
            {.name = "Base",
             .states = {{.name = "Idle", .tag = "Idle", .clip = "Idle"},
                        {.name = "Cheer", .tag = "Cheer", .clip = "Cheer"}},
             .transitions = {
                 {.from = "Idle", .to = "Cheer", .conditions = {{ConditionMode::If, "ToCheer"}}, .duration = 0.25f}}}}};
    cached = engine::AnimatorController::Create(std::move(def), error);
    return cached;
}

engine::GameObject* BuildOnlooker(engine::Scene& scene, engine::Transform* parent, const OnlookerDef& def) {
    engine::GameObject* root = scene.CreateGameObject("Onlooker", parent);
    const glm::vec3 toFight = kFightCentre - def.position;
    // Turns the figure's +z toward the fight, about y only, so a raised onlooker still stands
    // upright. From (3, 0, 0.75) the direction is (-3, 0, 0) and the yaw -90 degrees.
    const float yaw = glm::degrees(std::atan2(toFight.x, toFight.z));
    root->transform().SetLocalPosition(def.position);
    root->transform().SetLocalRotation(engine::Euler(0, yaw, 0));

    engine::GameObject* model = scene.CreateGameObject("Model", &root->transform());
    auto* figure = model->AddComponent<engine::AnimatorComponent>(
        [&](engine::AnimatorComponent& a) { a.skeleton = SkeletonFor(def.height); });
    std::string error;
    // Missing animation is not fatal: the error is logged and the figure is still dressed and
    // returned, just without a controller.
    if (auto controller = OnlookerController(&error)) {
        figure->GetAnimator().SetController(controller);
    } else {
        engine::Log("Onlooker without animation: " + error);
    }
    Dress(*figure, def);
    root->AddComponent<LookSpeed>([&](LookSpeed& look) {
        look.roleAnimator = figure;
        // The view sphere grows with the figure. At height 1 it reaches from y -0.05 to 1.85.
        look.viewCentre = {0.0f, 0.9f * def.height, 0.0f};
        look.viewRadius = 0.95f * def.height;
    });
    return root;
}

}  // namespace content
