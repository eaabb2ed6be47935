#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class CameraHandle;

/// Marks the camera's look target. The rig reads only this object's position and axes.
class CameraFollow : public engine::Component {
public:
    /// The rig looking at this target (set by the rig; nothing reads it).
    engine::Ref<CameraHandle> cameraHandle;

    /// Sets `cameraHandle`.
    void RegCameraHandle(CameraHandle* handle);
};
