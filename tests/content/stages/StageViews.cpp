/*
 * Rebuilds the rig's camera from the scene values and projects world points to pixels, so that
 * tests can judge framing without a renderer. The start and side views are both RigView with
 * different offsets.
 */
#include "StageViews.h"

#include <cmath>

#include "engine/core/Math.h"

namespace stagetest {

LookSpeed::CameraView RigView(const content::CameraRigValues& v, float back, float up, float right, float length) {
    const glm::quat look = engine::Euler(v.lookEulerDegrees);
    const glm::vec3 offset = look * engine::kRight * right - look * engine::kForward * back + look * engine::kUp * up;
    LookSpeed::CameraView view;
    // Only the direction of the offset counts; length alone sets the distance. An all-zero offset
    // has no direction and must not be passed.
    view.position = v.lookPosition + glm::normalize(offset) * length;
    view.rotation = engine::LookRotation(v.lookPosition - view.position, engine::kUp);
    view.verticalFov = v.verticalFov;
    view.aspect = v.referenceWidth / v.referenceHeight;
    view.nearPlane = v.nearPlane;
    view.farPlane = v.farPlane;
    return view;
}

LookSpeed::CameraView StartView(const content::CameraRigValues& v) {
    return RigView(v, v.distanceBack, v.distanceUp, v.distanceRight, v.distanceLength);
}

LookSpeed::CameraView SideView(const content::CameraRigValues& v) { return RigView(v, 0.0f, 0.0f, -1.0f, 4.5f); }

glm::vec3 WorldToScreen(const LookSpeed::CameraView& view, const glm::vec3& point, float width, float height) {
    // Into camera axes, with z as the depth ahead. The divisions below need a depth other than 0,
    // and points behind the camera come out mirrored, so callers should check the returned z.
    const glm::vec3 p = glm::inverse(view.rotation) * (point - view.position);
    const float tanV = std::tan(glm::radians(view.verticalFov) * 0.5f);
    const float tanH = tanV * view.aspect;
    const float ndcX = p.x / (p.z * tanH);
    const float ndcY = p.y / (p.z * tanV);
    // Maps -1..1 to 0..width: an ndcX of 0.5 on a width of 1000 gives 750.
    return {(ndcX + 1.0f) * 0.5f * width, (ndcY + 1.0f) * 0.5f * height, p.z};
}

}  // namespace stagetest
