#pragma once

#include <glm/vec3.hpp>

#include "camera/CameraState.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class CameraFollow;
namespace engine {
class GameObject;
}

/// The camera rig: keeps its object (the main camera) at an offset from a look target, built from three
/// distances along the target's own axes (they give the direction) and a length (the size), and turns it
/// toward the target every frame, after all updates.
class CameraHandle : public engine::Component {
public:
    /// Offset component against the target's forward axis.
    float distanceBack = 0.0f;
    /// Offset component along the target's up axis.
    float distanceUp = 0.0f;
    /// Offset component along the target's right axis.
    float distanceRight = 0.0f;
    /// Length of the final offset (world units).
    float distanceLength = 0.0f;
    /// Follow rate per second of the Normal state.
    float smooth = 0.0f;
    /// The wanted camera position.
    glm::vec3 targetPosition{0.0f};
    /// The offset from the look target to the wanted position.
    glm::vec3 targetDistance{0.0f};
    /// The look target's object, or empty.
    engine::Ref<engine::GameObject> CameraLook;
    /// Current catch-up rate of AddSpeed.
    float AddSpeedMin = 0.09f;
    /// Rate that AddSpeedMin ramps toward; <= 0 means no ramp.
    float AddSpeedMax = -1.0f;
    /// Accumulated blend factor of AddSpeed and SlowSpeed.
    float actinoTime = 0.0f;
    CameraState cameraState = CameraState::NONE;
    /// The look target's component.
    engine::Ref<CameraFollow> cameraFollow;

    /// Puts the camera at its offset from `follow` at once and aims it there (empty: no target).
    void ResetCamera(CameraFollow* follow);
    /// Sets the Normal state.
    void StartCamera();
    /// Rebuilds targetDistance from the three distances and the length.
    void UpdateDistance();
    /// Catches up at a constant rate.
    void SetAddSpeedToPos(float Smooth);
    /// Catches up at a rate that ramps from SmoothMin toward SmoothMax.
    void SetAddSpeedToPos(float SmoothMin, float SmoothMax);
    /// Tweens the four offset values to the given ones over takeTime seconds (default easing).
    void AdjustCameraLength(float backLength, float upLength, float rightLength, float length, float takeTime);

    /// After the fighters' late updates (pose records, stance pass): the camera sees the final pose.
    int ExecutionOrder() const override { return 100; }
    void Start() override;
    /// The per-frame camera step.
    void LateUpdate() override;

private:
    /// The look target's position (CameraLook must be alive).
    glm::vec3 LookPosition() const;
    /// Turns the camera toward the look target with world up.
    void LookAtTarget();
    /// camera position += (targetPosition - camera position) * clamp(factor, 0, 1).
    void BlendToward(float factor);
};
