#pragma once

#include <glm/vec3.hpp>

#include "camera/CameraRigDefaults.h"
#include "engine/core/Scene.h"

class CameraHandle;
class CameraFollow;
class MainCamera;

/// The play scene's camera: the main camera object with its rig, and the look target.
struct CameraRig {
    CameraHandle* handle = nullptr;
    CameraFollow* follow = nullptr;
    MainCamera* camera = nullptr;
};

/// The scene values of the rig (the stage content supplies them).
struct CameraRigSettings {
    float distanceBack = camera_defaults::kDistanceBack;
    float distanceUp = camera_defaults::kDistanceUp;
    float distanceRight = camera_defaults::kDistanceRight;
    float distanceLength = camera_defaults::kDistanceLength;
    float smooth = camera_defaults::kSmooth;
    glm::vec3 lookPosition = camera_defaults::kLookPosition;
    glm::vec3 lookEulerDegrees{0.0f, camera_defaults::kLookYaw, 0.0f};
    float verticalFov = camera_defaults::kFieldOfView;
    float nearPlane = 0.05f;
    float farPlane = 100.0f;
};

/// Builds the rig ("Main Camera" with MainCamera + CameraHandle) and its look target ("CameraLook" with
/// CameraFollow) as top-level objects, with the stage's camera values. The caller runs ResetCamera.
CameraRig BuildCameraRig(engine::Scene& scene, const CameraRigSettings& settings = {});
