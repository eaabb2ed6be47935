/*
 * Creates a look target and a main camera object and copies the settings into their components.
 * The two are not linked here, so the rig's LateUpdate does nothing until ResetCamera joins them.
 */
#include "camera/CameraRig.h"

#include "camera/CameraFollow.h"
#include "camera/CameraHandle.h"
#include "camera/MainCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

CameraRig BuildCameraRig(engine::Scene& scene, const CameraRigSettings& s) {
    CameraRig rig;
    engine::GameObject* look = scene.CreateGameObject("CameraLook");
    look->transform().SetPositionAndRotation(s.lookPosition, engine::Euler(s.lookEulerDegrees));
    rig.follow = look->AddComponent<CameraFollow>();

    engine::GameObject* camera = scene.CreateGameObject("Main Camera");
    camera->tag = "MainCamera";
    // The set-up function holds the settings by reference, so it must not be kept beyond the life
    // of the caller's settings.
    rig.camera = camera->AddComponent<MainCamera>([&](MainCamera& c) {
        c.fieldOfView = s.verticalFov;
        c.nearClip = s.nearPlane;
        c.farClip = s.farPlane;
    });
    rig.handle = camera->AddComponent<CameraHandle>([&](CameraHandle& h) {
        h.distanceBack = s.distanceBack;
        h.distanceUp = s.distanceUp;
        h.distanceRight = s.distanceRight;
        h.distanceLength = s.distanceLength;
        h.smooth = s.smooth;
    });
    return rig;
}
