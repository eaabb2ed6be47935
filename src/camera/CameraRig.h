#pragma once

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

/// Builds the rig ("Main Camera" with MainCamera + CameraHandle) and its look target ("CameraLook" with
/// CameraFollow) as top-level objects, with the stage's camera values. The caller runs ResetCamera.
CameraRig BuildCameraRig(engine::Scene& scene);
