#pragma once

#include <glm/glm.hpp>

#include "content/stages/CameraRigValues.h"
#include "fighters/LookSpeed.h"

namespace stagetest {

/// The camera of the rig's start view and of its side view after the help button, as the rig computes
/// them from the scene values (offset direction from the look target's axes, scaled to the length).
LookSpeed::CameraView StartView(const content::CameraRigValues& values);
LookSpeed::CameraView SideView(const content::CameraRigValues& values);
/// Camera for an offset (back, up, right, length) from the look target, looking at it with world up.
LookSpeed::CameraView RigView(const content::CameraRigValues& values, float back, float up, float right, float length);

/// Plain perspective projection: pixels from the bottom-left corner, and the depth along the view.
glm::vec3 WorldToScreen(const LookSpeed::CameraView& view, const glm::vec3& point, float width, float height);

}  // namespace stagetest
