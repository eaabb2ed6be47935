// Posing: registration, IK targets, finger movement to target movement, stance targets, the IK pass.
#include "fighters/RoleDefenseControl.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/ik/BipedIK.h"
#include "engine/scene/AnimatorComponent.h"
#include "engine/scene/Rigidbody.h"
#include "fighters/RoleControl.h"
#include "util/Tools.h"

using engine::HumanoidBone;

namespace {

// tan 30°: the hand's path slants toward -x by this much per unit toward +z.
constexpr float kHandSlant = 0.57735026f;
// tan 15°: the lowest backward foot line, 165° below the forward horizontal.
constexpr float kFootBackLine = 0.2679493f;

const SideViewProjection kDefaultCamera{};

// The main camera a context's defenders project through (nullptr: the stand-in side view).
struct MainCameraSlot {
    const MainCameraProjection* camera = nullptr;
};

MainCameraSlot& MainCameraOf() { return engine::Context::Current().Get<MainCameraSlot>(); }

std::string VectorText(glm::vec2 v) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y));
    return text;
}

}  // namespace

// --- The stand-in main camera ----------------------------------------------------------------------------

float SideViewProjection::FocalPixels() const {
    return 0.5f * screenSize.y / std::tan(glm::radians(0.5f * verticalFov));
}

glm::vec3 SideViewProjection::WorldToScreenPoint(const glm::vec3& world) const {
    // Camera frame: right = world +z, up = world +y, forward = world -x.
    const glm::vec3 rel = world - position;
    const float depth = -rel.x;
    const float f = FocalPixels();
    if (std::abs(depth) < 1e-6f) return {0.5f * screenSize.x, 0.5f * screenSize.y, depth};
    return {0.5f * screenSize.x + rel.z * f / depth, 0.5f * screenSize.y + rel.y * f / depth, depth};
}

glm::vec3 SideViewProjection::ScreenToWorldPoint(const glm::vec3& screen) const {
    const float f = FocalPixels();
    const float depth = screen.z;
    const float right = (screen.x - 0.5f * screenSize.x) * depth / f;
    const float up = (screen.y - 0.5f * screenSize.y) * depth / f;
    return position + glm::vec3(-depth, up, right);
}

void RoleDefenseControl::SetMainCamera(const MainCameraProjection* camera) { MainCameraOf().camera = camera; }

const MainCameraProjection& RoleDefenseControl::MainCamera() {
    const MainCameraProjection* camera = MainCameraOf().camera;
    return camera ? *camera : kDefaultCamera;
}

// --- Registration -----------------------------------------------------------------------------------------

void RoleDefenseControl::RegRoleAnimator(engine::AnimatorComponent* animator, RoleControl* control) {
    assert(animator && "the defender needs its animator");
    roleControl = control;
    roleStandCollider = gameObject().GetComponent<engine::CapsuleCollider>();
    roleAnimator = animator;
    bipedIK = &animator->ik;
    // The solver asks for goals once per IK-enabled layer; the layer number does not matter here.
    animator->GetAnimator().SetIKPass([this](engine::Animator&, int) { UpdateIKWeightAndPos(); });
    CreateRoleIKNode();
}

void RoleDefenseControl::CreateRoleIKNode() {
    // The targets hang under the coordinator (model -> fighter root -> coordinator), so the defender's own
    // body never drags them along.
    engine::Transform* fighterRoot = transform().Parent();
    engine::Transform* holder = fighterRoot ? fighterRoot->Parent() : nullptr;
    engine::Scene& scene = gameObject().scene();
    engine::Ref<engine::GameObject>* targets[] = {&leftHandIK, &leftFootIK, &rightFootIK};
    const char* names[] = {"leftHandIK", "leftFootIK", "rightFootIK"};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* node = scene.CreateGameObject(names[i]);
        node->transform().SetParent(holder, true);
        *targets[i] = node;
    }

    roleHipTrans = roleAnimator->GetBoneTransform(HumanoidBone::Hips);
    roleLeftUpperLeg = roleAnimator->GetBoneTransform(HumanoidBone::LeftUpperLeg);
    roleLeftLowerLeg = roleAnimator->GetBoneTransform(HumanoidBone::LeftLowerLeg);
    roleRightUpperLeg = roleAnimator->GetBoneTransform(HumanoidBone::RightUpperLeg);
    roleRightLowerLeg = roleAnimator->GetBoneTransform(HumanoidBone::RightLowerLeg);
    roleLeftFoot = roleAnimator->GetBoneTransform(HumanoidBone::LeftToes);
    roleLeftHand = roleAnimator->GetBoneTransform(HumanoidBone::LeftThumbIntermediate);
}

void RoleDefenseControl::OnDestroy() {
    // The animator may outlive us (this component removed alone): leave it no callback into freed memory.
    if (roleAnimator && !roleAnimator->IsDestroyPending()) roleAnimator->GetAnimator().SetIKPass({});
}

// --- Targets ----------------------------------------------------------------------------------------------

void RoleDefenseControl::ResetRoleIKPos() {
    // The goals drive the wrist and ankles; the markers show thumb and toes.
    leftHandIK->transform().SetPosition(roleAnimator->GetBoneTransform(HumanoidBone::LeftHand)->Position());
    leftFootIK->transform().SetPosition(roleAnimator->GetBoneTransform(HumanoidBone::LeftFoot)->Position());
    rightFootIK->transform().SetPosition(roleAnimator->GetBoneTransform(HumanoidBone::RightFoot)->Position());
    leftUpperLegPos = roleLeftUpperLeg->Position();
}

void RoleDefenseControl::BeginMoveBodyBone(HumanoidBone bodyBones, bool fromBegin) {
    weightBone = 0.8f;
    if (fromBegin) ResetRoleIKPos();
    moveBoneItem = bodyBones == HumanoidBone::LeftFoot ? MoveBoneItem::BoneFoot : MoveBoneItem::BoneHand;
}

void RoleDefenseControl::EndMoveBodyBone() {
    // Deliberately nothing: the limb stays held at its target with the current weight.
}

HumanoidBone RoleDefenseControl::CurrentMoveBone() const {
    switch (moveBoneItem) {
        case MoveBoneItem::BoneFoot:
            return HumanoidBone::LeftFoot;
        case MoveBoneItem::BoneHand:
            return HumanoidBone::LeftHand;
        case MoveBoneItem::NONE:
            break;
    }
    // A bone no collision relay of the defender carries: "no limb".
    return HumanoidBone::RightLittleDistal;
}

void RoleDefenseControl::GetRoleHandFootPos(glm::vec3& handPos, glm::vec3& footPos) const {
    handPos = roleLeftHand->Position();
    footPos = roleLeftFoot->Position();
}

void RoleDefenseControl::ResetRoleAngle() {
    roleStandRotate = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    stoopHipAngle = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    stoopRightLegAngle = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    stoopLegAngle = glm::vec3(0.0f);
    roleStandCenter = glm::vec3(0.0f);
}

// --- Finger movement --------------------------------------------------------------------------------------

glm::vec2 RoleDefenseControl::GetMoveLengthInNode(const engine::GameObject* moveNode, glm::vec2 screenPos) const {
    // Pixels per world unit along +z at the node's depth; both finger axes use this horizontal scale.
    const glm::vec3 p = moveNode->transform().Position();
    const MainCameraProjection& camera = MainCamera();
    const float k =
        std::abs(camera.WorldToScreenPoint(p + glm::vec3(0.0f, 0.0f, 1.0f)).x - camera.WorldToScreenPoint(p).x);
    // A camera that shows no +z extent gives no usable scale: the finger then moves nothing.
    if (!(k > 1e-6f)) return {0.0f, 0.0f};
    return {screenPos.x / k, screenPos.y / k};
}

void RoleDefenseControl::MoveRoleBodyBone(glm::vec2 screenPos) {
    engine::Log("MoveBone:" + VectorText(screenPos));
    switch (moveBoneItem) {
        case MoveBoneItem::BoneHand:
            MoveBodyHand(screenPos);
            break;
        case MoveBoneItem::BoneFoot:
            MoveBodyFoot(screenPos);
            break;
        case MoveBoneItem::NONE:
            break;
    }
}

void RoleDefenseControl::MoveBodyHand(glm::vec2 screenPos) {
    const glm::vec2 move = GetMoveLengthInNode(leftHandIK.Get(), screenPos);
    const float mz = move.x;
    const float my = move.y;
    const glm::vec3 p = leftHandIK->transform().Position();

    // A target well below the thumb crouches one step deeper per event; well above, one step straighter.
    const float e = p.y - roleLeftHand->Position().y;
    if (std::abs(e) > 0.05f) {
        const float s = e >= 0.0f ? -1.0f : 1.0f;
        stoopLegAngle.x += 5.0f * s;
        roleStandCenter.y += 0.02f * s;
    }
    stoopLegAngle.x = std::clamp(stoopLegAngle.x, 0.0f, 90.0f);
    roleStandCenter.y = std::clamp(roleStandCenter.y, 0.0f, 0.35f);

    leftHandIK->transform().SetPosition({p.x - mz * kHandSlant, p.y + my, p.z + mz});
}

void RoleDefenseControl::MoveBodyFoot(glm::vec2 screenPos) {
    // Each foot event decides the whole stance anew.
    ResetRoleAngle();

    const glm::vec2 move = GetMoveLengthInNode(leftFootIK.Get(), screenPos);
    const glm::vec3 p = leftFootIK->transform().Position();
    const float z = p.z + move.x;
    float y = p.y + move.y;
    const glm::vec3 h = leftUpperLegPos;

    // The new target seen from the left hip joint in the side plane (forward z, up y).
    const glm::vec2 v(z - h.z, y - h.y);
    const float a = Tools::GetVectorAngle(glm::vec2(1.0f, 0.0f), v, false);
    float theta = a > 180.0f ? a - 360.0f : a;

    if (theta > 0.0f) {
        // Above the hip's horizontal: no higher than the 45° line; full lean from 25° up.
        if (theta > 45.0f) {
            y = h.y + (z - h.z);
            theta = 45.0f;
        }
        const float lean = -45.0f * std::min(theta / 25.0f, 1.0f);
        stoopHipAngle = engine::AngleAxis(lean, glm::vec3(0.0f, 0.0f, 1.0f));
        stoopRightLegAngle = stoopHipAngle;
    } else if (theta > -90.0f && glm::length(v) > 0.5f) {
        // Below the horizontal, in front: crouch and pitch most at -20°, fading out by -5° and -35°.
        const float g = std::clamp(1.0f - std::abs(theta + 20.0f) / 15.0f, 0.0f, 1.0f);
        roleStandCenter.y = 0.35f * g;
        stoopHipAngle = engine::AngleAxis(30.0f * g, glm::vec3(1.0f, 0.0f, 0.0f));
        stoopRightLegAngle = engine::AngleAxis(-30.0f * g, glm::vec3(1.0f, 0.0f, 0.0f));
    } else if (theta < -165.0f) {
        // Too far back and down: onto the -165° line. The stance stays neutral.
        y = h.y + (z - h.z) * kFootBackLine;
    }

    leftFootIK->transform().SetPosition({p.x, y, z});
}

// --- The IK pass ------------------------------------------------------------------------------------------

void RoleDefenseControl::UpdateIKWeightAndPos() {
    using engine::IKGoal;
    switch (moveBoneItem) {
        case MoveBoneItem::BoneHand:
            bipedIK->SetIKPositionWeight(IKGoal::LeftHand, weightBone);
            bipedIK->SetIKPositionWeight(IKGoal::RightFoot, weightBone);
            bipedIK->SetIKPositionWeight(IKGoal::LeftFoot, weightBone);
            bipedIK->SetIKPosition(IKGoal::LeftHand, leftHandIK->transform().Position());
            bipedIK->SetIKPosition(IKGoal::RightFoot, rightFootIK->transform().Position());
            bipedIK->SetIKPosition(IKGoal::LeftFoot, leftFootIK->transform().Position());
            break;
        case MoveBoneItem::BoneFoot:
            bipedIK->SetIKPositionWeight(IKGoal::LeftHand, 0.0f);
            bipedIK->SetIKPositionWeight(IKGoal::RightFoot, weightBone);
            bipedIK->SetIKPositionWeight(IKGoal::LeftFoot, weightBone);
            bipedIK->SetIKPosition(IKGoal::RightFoot, rightFootIK->transform().Position());
            bipedIK->SetIKPosition(IKGoal::LeftFoot, leftFootIK->transform().Position());
            break;
        case MoveBoneItem::NONE:
            bipedIK->SetIKPositionWeight(IKGoal::LeftHand, 0.0f);
            bipedIK->SetIKPositionWeight(IKGoal::RightFoot, 0.0f);
            bipedIK->SetIKPositionWeight(IKGoal::LeftFoot, 0.0f);
            break;
    }
}
