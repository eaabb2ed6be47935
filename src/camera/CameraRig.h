#pragma once

#include <glm/vec3.hpp>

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

/// The scene values of the rig. The stage content holds the one set the game uses
/// (content::CameraRigValues); a rig is never built without them.
struct CameraRigSettings {
    float distanceBack;          ///< start offset against the look target's forward
    float distanceUp;            ///< start offset along its up
    float distanceRight;         ///< start offset along its right
    float distanceLength;        ///< start distance from the look target, world units
    float smooth;                ///< follow rate per second of the Normal state
    glm::vec3 lookPosition;      ///< the look target's position
    glm::vec3 lookEulerDegrees;  ///< the look target's rotation
    float verticalFov;           ///< the main camera's vertical field of view, degrees
    float nearPlane;
    float farPlane;
};

/// Builds the rig ("Main Camera" with MainCamera + CameraHandle) and its look target ("CameraLook" with
/// CameraFollow) as top-level objects, with the stage's camera values. The caller runs ResetCamera.
CameraRig BuildCameraRig(engine::Scene& scene, const CameraRigSettings& settings);
