// Stance: the end-of-frame easing onto the animated pose, the clamp to standing, the two releases and the
// win pose.
#include <algorithm>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/AnimatorComponent.h"
#include "engine/scene/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "fighters/RoleDefenseControl.h"
#include "util/Tools.h"

namespace {

// Fixed share of the remaining difference per frame, deliberately not scaled by frame time.
constexpr float kEaseShare = 0.1f;
// The knee bends further than the hip opens, so the shin tilts back and the foot stays under the body.
constexpr float kKneeFactor = 1.35f;

const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Normalised linear interpolation; takes the short way round (q and -q are the same rotation).
glm::quat RotationBlend(const glm::quat& a, glm::quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(a * (1.0f - t) + b * t);
}

glm::vec3 VectorBlend(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }

// The rotation of a knee-bend vector: its angles in degrees (only x is ever non-zero).
glm::quat BendRotation(const glm::vec3& degrees) { return engine::Euler(degrees); }

void MultiplyLocal(engine::Transform* bone, const glm::quat& rotation) {
    bone->SetLocalRotation(bone->LocalRotation() * rotation);
}

}  // namespace

void RoleDefenseControl::LateUpdate() {
    if (roleAnimator) AdjustBoneAngle();
}

void RoleDefenseControl::AdjustBoneAngle() {
    // Applied on top of this frame's animated pose: the animation rewrote these bones, so nothing of the
    // previous frame's pass needs undoing.
    stoopHipAngleCurrent = RotationBlend(stoopHipAngleCurrent, stoopHipAngle, kEaseShare);
    MultiplyLocal(roleHipTrans.Get(), stoopHipAngleCurrent);

    stoopRightLegAngleCurrent = RotationBlend(stoopRightLegAngleCurrent, stoopRightLegAngle, kEaseShare);
    MultiplyLocal(roleRightUpperLeg.Get(), stoopRightLegAngleCurrent);

    // The model sinks under the fighter's root while the stand capsule keeps its place relative to it.
    roleStandCenterCurrent = VectorBlend(roleStandCenterCurrent, roleStandCenter, kEaseShare);
    ApplyCapsuleCentre(glm::vec3(0.0f, 1.0f, 0.0f) + roleStandCenterCurrent);
    transform().SetLocalPosition(-roleStandCenterCurrent);

    roleStandRotateCurrent = RotationBlend(roleStandRotateCurrent, roleStandRotate, kEaseShare);
    transform().SetLocalRotation(roleStandRotateCurrent);

    if (moveBoneItem == MoveBoneItem::BoneHand) {
        stoopLegAngleCurrent = VectorBlend(stoopLegAngleCurrent, stoopLegAngle, kEaseShare);
        const glm::quat knee = BendRotation(stoopLegAngleCurrent * kKneeFactor);
        MultiplyLocal(roleLeftLowerLeg.Get(), knee);
        MultiplyLocal(roleRightLowerLeg.Get(), knee);
        const glm::quat hip = BendRotation(-stoopLegAngleCurrent);
        MultiplyLocal(roleLeftUpperLeg.Get(), hip);
        MultiplyLocal(roleRightUpperLeg.Get(), hip);
    }
}

void RoleDefenseControl::ApplyCapsuleCentre(const glm::vec3& centre) {
    if (!roleStandCollider) return;
    // A body made from the capsule keeps its own copy of the shape: ApplyDef hands it the new centre
    // when it moved.
    engine::ColliderDef collider = roleStandCollider->def;
    collider.centre = centre;
    roleStandCollider->ApplyDef(collider);
}

void RoleDefenseControl::RoleClampToStand(bool /*isFront*/) {
    moveBoneItem = MoveBoneItem::NONE;
    ResetRoleAngle();
}

RoleDefenseControl::StanceSnapshot RoleDefenseControl::TakeSnapshot() const {
    return {.standRotate = roleStandRotate,
            .hipRotate = stoopHipAngle,
            .rightLegRotate = stoopRightLegAngle,
            .legAngle = stoopLegAngle,
            .standCenter = roleStandCenter,
            .weight = weightBone};
}

void RoleDefenseControl::StanceRelease(const StanceSnapshot& snapshot, float value) {
    // Targets only: the body follows through the stance pass with its own lag.
    const float t = std::clamp(value, 0.0f, 1.0f);
    roleStandRotate = RotationBlend(snapshot.standRotate, kIdentity, t);
    stoopHipAngle = RotationBlend(snapshot.hipRotate, kIdentity, t);
    stoopRightLegAngle = RotationBlend(snapshot.rightLegRotate, kIdentity, t);
    stoopLegAngle = VectorBlend(snapshot.legAngle, glm::vec3(0.0f), t);
    roleStandCenter = VectorBlend(snapshot.standCenter, glm::vec3(0.0f), t);
    weightBone = snapshot.weight * (1.0f - t);
}

void RoleDefenseControl::ResetRoleStand() {
    engine::Log("Back____Finish");
    const StanceSnapshot snapshot = TakeSnapshot();
    engine::Tween::Value(0.0f, 1.0f, 0.2f, [this, snapshot](float v) {
        StanceRelease(snapshot, v);
    }).SetLink(LifeToken());
}

void RoleDefenseControl::SetRoleWin(std::function<void()> showWinFinish) {
    const StanceSnapshot snapshot = TakeSnapshot();
    engine::Tween::Value(0.0f, 1.0f, 0.5f, [this, snapshot](float v) { StanceRelease(snapshot, v); })
        .SetLink(LifeToken())
        .OnComplete([this] { moveBoneItem = MoveBoneItem::NONE; });
    // The dance and the won level start now, while the stance eases out underneath: the win shows 0.8 s
    // after the counter, not half a second later.
    // 1..9: the controller's dances; 0 would be no dance.
    if (roleAnimator) roleAnimator->GetAnimator().SetInteger("WinDance", Tools::NewRandom().Range(1, 10));
    if (showWinFinish) showWinFinish();
}
