/*
 * Keeps the reference back to the rig that ResetCamera passes in.
 */
#include "camera/CameraFollow.h"

#include "camera/CameraHandle.h"

void CameraFollow::RegCameraHandle(CameraHandle* handle) { cameraHandle.Reset(handle); }
