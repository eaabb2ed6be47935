#pragma once

#include <cstdint>

/// How the camera rig smooths the camera toward its wanted position.
enum class CameraState : int32_t { NONE = 0, Normal = 1, AddSpeed = 2, SlowSpeed = 3 };
