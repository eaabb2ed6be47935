/*
 * Builds a lone defender in a small scene and gives the posing tests the means to move and measure
 * it. The controller made here plays clips of held poses, so bones change only through the posing
 * component, IK or the switch to the dance. The fixture's constructor creates the hierarchy,
 * registers the animator and runs one frame; after that a test drives the posing component, calls
 * Frame() to bring the result onto the bones and reads them back. Finger movements are computed
 * from wanted world movements, so tests can state distances in scene units.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/StandardHumanoid.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/AnimatorComponent.h"
#include "engine/scene/Rigidbody.h"
#include "fighters/RoleDefenseControl.h"
#include "support/FreshContext.h"

namespace defender_test {

using engine::HumanoidBone;
using engine::IKGoal;

// The axis must have unit length, since angleAxis does not normalise it; the angle is given in
// degrees, and negative angles turn the other way.
inline glm::quat About(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }

// With one key at time 0 there is nothing to interpolate, so the bone has the same rotation at
// every time of the clip.
inline engine::RotationTrack Hold(HumanoidBone bone, glm::quat value) {
    return {.bone = bone, .keys = {{.time = 0.0f, .value = value}}};
}

// The guard stance the figure holds: knees a little bent, the left arm down with the forearm forward, so
// hand and foot goals near the limbs are reachable.
inline std::shared_ptr<const engine::Clip> GuardClip() {
    auto clip = std::make_shared<engine::Clip>();
    clip->name = "Guard";
    clip->loop = true;
    clip->tracks = {Hold(HumanoidBone::LeftUpperLeg, About(-10, {1, 0, 0})),
                    Hold(HumanoidBone::RightUpperLeg, About(-10, {1, 0, 0})),
                    Hold(HumanoidBone::LeftLowerLeg, About(20, {1, 0, 0})),
                    Hold(HumanoidBone::RightLowerLeg, About(20, {1, 0, 0})),
                    Hold(HumanoidBone::LeftUpperArm, About(70, {0, 0, 1})),
                    Hold(HumanoidBone::LeftLowerArm, About(-60, {0, 1, 0}))};
    return clip;
}

// Turns only the spine, which the guard leaves alone, so the two states can be told apart by that
// bone.
inline std::shared_ptr<const engine::Clip> DanceClip() {
    auto clip = std::make_shared<engine::Clip>();
    clip->name = "Dance";
    clip->loop = true;
    clip->tracks = {Hold(HumanoidBone::Spine, About(20, {0, 1, 0}))};
    return clip;
}

// Guard, with an IK pass on its one layer, and a dance entered while "WinDance" is above 0.
inline std::shared_ptr<const engine::AnimatorController> GuardController() {
    engine::AnimatorControllerDef def;
    def.name = "guard";
    def.clips = {GuardClip(), DanceClip()};
    def.parameters = {{.name = "WinDance", .type = engine::AnimatorParameterType::Int}};
    engine::AnimatorLayerDef base{.name = "Base"};
    // States refer to clips by name: "Guard" and "Dance" here must equal the names set inside
    // GuardClip() and DanceClip(), or the state has no clip to play.
    base.states = {{.name = "Guard", .tag = "Idle", .clip = "Guard"}, {.name = "Dance", .tag = "Win", .clip = "Dance"}};
    // The comparison is strict: WinDance at 0 keeps the guard, 1 starts the blend. No transition
    // leads back, so setting the parameter to 0 again does not return the figure to the guard.
    base.transitions = {{.from = "Guard",
                         .to = "Dance",
                         .conditions = {{engine::ConditionMode::Greater, "WinDance", 0.0f}},
                         .duration = 0.1f}};
    base.ikPass = true;
    // The layer is moved away here, so everything about it, the IK pass included, must be set
    // before this line.
    def.layers.push_back(std::move(base));
    std::string error;
    auto controller = engine::AnimatorController::Create(std::move(def), &error);
    // A function that returns a value cannot use a fatal gtest assertion. The failure is recorded
    // with the reason, and the caller gets null.
    if (!controller) ADD_FAILURE() << error;
    return controller;
}

// A defender as the coordinator builds it: coordinator object > fighter root "Defense" > model object with
// the stand capsule, the animator and the posing component, registered once.
class DefenderFigure : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    DefenderFigure() {
        engine::SetLogToStderr(false);
        // The sink writes into this object, so it must be removed before the object's members go.
        sink_ = engine::AddLogSink([this](std::string_view t) { logs.emplace_back(t); });
        engine::Scene& scene = rt.GetScene();
        coordinator = scene.CreateGameObject("RoleControl");
        root = scene.CreateGameObject("Defense", &coordinator->transform());
        model = scene.CreateGameObject("Model", &root->transform());
        capsule = model->AddComponent<engine::CapsuleCollider>([](engine::CapsuleCollider& c) {
            c.def = {.centre = {0, 1, 0}, .radius = 0.25f, .height = 1.8f};
        });
        animator = model->AddComponent<engine::AnimatorComponent>(
            [this](engine::AnimatorComponent& a) { a.skeleton = skeleton; });
        animator->GetAnimator().SetController(GuardController());
        control = model->AddComponent<RoleDefenseControl>();
        // Null stands in for the coordinator component: the "RoleControl" object above supplies
        // only its place in the hierarchy. What a test sees therefore comes from the posing
        // component alone.
        control->RegRoleAnimator(animator, nullptr);
        Frame();  // the guard pose is on the bones from here on
    }
    // Members are destroyed after this body, and logs goes before rt. A sink still registered
    // while the runtime shuts down could write into a destroyed vector.
    ~DefenderFigure() override { engine::RemoveLogSink(sink_); }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) rt.Frame(kFrame);
    }
    engine::Transform& Bone(HumanoidBone bone) const { return *animator->GetBoneTransform(bone); }
    glm::vec3 BonePos(HumanoidBone bone) const { return Bone(bone).Position(); }
    glm::vec3 NodePos(const engine::GameObject* node) const { return node->transform().Position(); }
    // The finger movement, in pixels of the main camera, that moves `node` by `world` (z, y).
    static glm::vec2 Pixels(const engine::GameObject* node, glm::vec2 world) {
        const glm::vec3 p = node->transform().Position();
        const MainCameraProjection& camera = RoleDefenseControl::MainCamera();
        // Measures how many pixels one unit along z covers at the node's present position and uses
        // that scale for both axes. At 100 pixels per unit, a movement of (0.15, 0.1) becomes (15,
        // 10). Call it after placing the node, as the scale belongs to that position.
        const float k = std::abs(camera.WorldToScreenPoint(p + glm::vec3(0, 0, 1)).x - camera.WorldToScreenPoint(p).x);
        return world * k;
    }
    bool Logged(const std::string& line) const {
        // Compares whole lines, so a fragment of a message is not found.
        for (const std::string& l : logs)
            if (l == line) return true;
        return false;
    }

    testsupport::FreshContext fresh;  // first: the runtime below lives in it
    std::shared_ptr<const engine::Skeleton> skeleton =
        std::make_shared<engine::Skeleton>(*engine::Skeleton::Create(engine::MakeStandardHumanoid()));
    // The raw pointers below refer to objects in this runtime's scene and are valid only while it
    // lives.
    engine::Runtime rt;
    engine::GameObject* coordinator = nullptr;
    engine::GameObject* root = nullptr;
    engine::GameObject* model = nullptr;
    engine::CapsuleCollider* capsule = nullptr;
    engine::AnimatorComponent* animator = nullptr;
    RoleDefenseControl* control = nullptr;
    std::vector<std::string> logs;

private:
    int sink_ = 0;
};

inline void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance, const std::string& what = {}) {
    EXPECT_LT(glm::length(actual - expected), tolerance)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

// Same rotation (q and -q alike) within `degrees`.
inline void ExpectSameRotation(glm::quat actual, glm::quat expected, float degrees = 0.05f,
                               const std::string& what = {}) {
    // The dot product of two unit quaternions is the cosine of half the angle between them: 0.5
    // gives 60 and, doubled below, 120 degrees. The absolute value makes q and -q equal, and the
    // cap at 1 keeps acos from returning NaN when rounding pushes the product slightly above it.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(actual), glm::normalize(expected))));
    EXPECT_LT(glm::degrees(2.0f * std::acos(d)), degrees) << what;
}

// glm's constructor takes w first, so this is no rotation.
inline const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

}  // namespace defender_test
