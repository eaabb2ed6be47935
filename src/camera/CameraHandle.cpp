/*
 * Moves the camera toward an offset from its look target and turns it to face that target.
 * ResetCamera places it at once and leaves the state at NONE, where LateUpdate changes only the
 * rotation; StartCamera or SetAddSpeedToPos then lets it move. AddSpeed blends with a growing
 * factor and hands over to SlowSpeed or Normal, and SlowSpeed eases that factor down to the Normal
 * one. The offset is cached in targetDistance, so a changed distance field or a turned target has
 * no effect until UpdateDistance runs.
 */
#include "camera/CameraHandle.h"

#include <algorithm>

#include "camera/CameraFollow.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

glm::vec3 CameraHandle::LookPosition() const { return CameraLook->transform().Position(); }

void CameraHandle::LookAtTarget() {
    glm::vec3 toward = LookPosition() - transform().Position();
    // On the target itself there is no direction to look along: keep the current rotation.
    if (glm::dot(toward, toward) < 1e-12f) return;
    transform().SetRotation(engine::LookRotation(toward, engine::kUp));
}

void CameraHandle::BlendToward(float factor) {
    glm::vec3 p = transform().Position();
    // Without the clamp, a factor above 1 would carry the camera past the wanted position.
    transform().SetPosition(p + (targetPosition - p) * std::clamp(factor, 0.0f, 1.0f));
}

void CameraHandle::UpdateDistance() {
    if (!CameraLook) return;
    const engine::Transform& look = CameraLook->transform();
    // Back counts against forward, so a negative value puts the camera in front of the target.
    // With back -3.5, up 1.2, right -1 and length 4.2, the raw offset is about 3.83 long and is
    // scaled by about 1.1, giving roughly 3.84 forward.
    glm::vec3 o = look.Right() * distanceRight - look.Forward() * distanceBack + look.Up() * distanceUp;
    float length = glm::length(o);
    // The three distances give only the direction; the length gives the size.
    targetDistance = length > 0.00001f ? (o / length) * distanceLength : glm::vec3(0.0f);
}

void CameraHandle::ResetCamera(CameraFollow* follow) {
    cameraState = CameraState::NONE;
    if (!follow) {
        CameraLook.Reset();
        return;
    }
    CameraLook.Reset(&follow->gameObject());
    cameraFollow.Reset(follow);
    follow->RegCameraHandle(this);
    // The target must be set before this call, which does nothing without one, and the camera must
    // be in place before it is aimed.
    UpdateDistance();
    targetPosition = LookPosition() + targetDistance;
    transform().SetPosition(targetPosition);
    LookAtTarget();
}

void CameraHandle::StartCamera() { cameraState = CameraState::Normal; }

// The negative maximum switches the ramp off, so the rate stays at Smooth.
void CameraHandle::SetAddSpeedToPos(float Smooth) { SetAddSpeedToPos(Smooth, -1.0f); }

void CameraHandle::SetAddSpeedToPos(float SmoothMin, float SmoothMax) {
    AddSpeedMin = SmoothMin;
    AddSpeedMax = SmoothMax;
    actinoTime = 0.0f;
    cameraState = CameraState::AddSpeed;
}

void CameraHandle::AdjustCameraLength(float backLength, float upLength, float rightLength, float length,
                                      float takeTime) {
    // The tween callbacks hold this rig's pointer; the link ties each tween to the rig's life.
    auto life = LifeToken();
    engine::Tween::To([this] { return distanceBack; }, [this](float v) { distanceBack = v; }, backLength, takeTime)
        .SetLink(life);
    engine::Tween::To([this] { return distanceUp; }, [this](float v) { distanceUp = v; }, upLength, takeTime)
        .SetLink(life);
    engine::Tween::To([this] { return distanceRight; }, [this](float v) { distanceRight = v; }, rightLength, takeTime)
        .SetLink(life);
    // The length tween rebuilds the offset from all four values at each of its steps.
    engine::Tween::To([this] { return distanceLength; },
                      [this](float v) {
                          distanceLength = v;
                          UpdateDistance();
                      },
                      length, takeTime)
        .SetLink(life);
}

void CameraHandle::Start() { UpdateDistance(); }

void CameraHandle::LateUpdate() {
    if (!CameraLook) return;
    const float dt = engine::Time::DeltaTime();
    switch (cameraState) {
        case CameraState::NONE: {
            glm::vec3 toward = LookPosition() - transform().Position();
            if (glm::dot(toward, toward) < 1e-12f) return;
            // Keep the pitch that aims at the target's height, but face along world +z.
            glm::vec3 e = engine::EulerAngles(engine::LookRotation(toward, engine::kUp));
            transform().SetRotation(engine::Euler(e.x, 0.0f, e.z));
            break;
        }
        case CameraState::Normal:
            targetPosition = LookPosition() + targetDistance;
            // At 60 frames per second and smooth 3 the factor is 0.05, so each frame closes 5% of
            // the remaining gap.
            BlendToward(dt * smooth);
            LookAtTarget();
            break;
        case CameraState::AddSpeed: {
            // The rate closes about a twentieth of its gap to the maximum per second, and
            // AddSpeedMin itself is overwritten.
            if (AddSpeedMax > 0.0f) AddSpeedMin += (AddSpeedMax - AddSpeedMin) * std::clamp(dt / 20.0f, 0.0f, 1.0f);
            actinoTime += dt * AddSpeedMin;
            // A far camera accelerates in proportion to its distance.
            float before = glm::distance(transform().Position(), targetPosition);
            // The distance is taken to the previous frame's wanted position. At 10 units this adds
            // two more steps, tripling the growth; at 5 or less it adds none.
            if (before > 5.0f) actinoTime += before * (dt * AddSpeedMin) / 5.0f;
            targetPosition = LookPosition() + targetDistance;
            BlendToward(actinoTime);
            LookAtTarget();
            if (glm::distance(transform().Position(), targetPosition) < 1.0f) {
                // Within one unit the catch-up ends. A factor still above the Normal one goes
                // through SlowSpeed, as a direct switch would drop the speed abruptly.
                cameraState = actinoTime > dt * smooth ? CameraState::SlowSpeed : CameraState::Normal;
            }
            break;
        }
        case CameraState::SlowSpeed:
            targetPosition = LookPosition() + targetDistance;
            // At 60 frames per second each frame removes a thirtieth of the excess over the Normal
            // factor. From 0.2 down to 0.05 that takes about 150 frames to come within 0.001.
            actinoTime -= (actinoTime - dt * smooth) * std::clamp(2.0f * dt, 0.0f, 1.0f);
            BlendToward(actinoTime);
            LookAtTarget();
            if (actinoTime - dt * smooth < 0.001f) cameraState = CameraState::Normal;
            break;
    }
}
