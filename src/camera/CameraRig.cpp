#include "camera/CameraRig.h"

#include "camera/CameraFollow.h"
#include "camera/CameraHandle.h"
#include "camera/CameraRigDefaults.h"
#include "camera/MainCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

CameraRig BuildCameraRig(engine::Scene& scene) {
    namespace d = camera_defaults;
    CameraRig rig;
    engine::GameObject* look = scene.CreateGameObject("CameraLook");
    look->transform().SetPositionAndRotation(d::kLookPosition, engine::Euler(0.0f, d::kLookYaw, 0.0f));
    rig.follow = look->AddComponent<CameraFollow>();

    engine::GameObject* camera = scene.CreateGameObject("Main Camera");
    camera->tag = "MainCamera";
    rig.camera = camera->AddComponent<MainCamera>([](MainCamera& c) { c.fieldOfView = d::kFieldOfView; });
    rig.handle = camera->AddComponent<CameraHandle>([](CameraHandle& h) {
        h.distanceBack = d::kDistanceBack;
        h.distanceUp = d::kDistanceUp;
        h.distanceRight = d::kDistanceRight;
        h.distanceLength = d::kDistanceLength;
        h.smooth = d::kSmooth;
    });
    return rig;
}
