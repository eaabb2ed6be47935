#pragma once

#include <glm/vec3.hpp>

/// The stage's camera values, in one place until the stages' own table takes over.
namespace camera_defaults {

/// The look target: between the fighters at chest height, turned to face -z, so that the side view
/// (the offset along its -right axis) stands on the +x side and shows world +z toward the screen's right.
inline constexpr glm::vec3 kLookPosition{0.0f, 1.0f, 0.75f};
inline constexpr float kLookYaw = 180.0f;

/// The opening view: behind the defender, a little raised and to its right.
inline constexpr float kDistanceBack = -3.5f;
inline constexpr float kDistanceUp = 1.2f;
inline constexpr float kDistanceRight = -1.0f;
inline constexpr float kDistanceLength = 4.2f;
/// Follow rate per second of the Normal state.
inline constexpr float kSmooth = 3.0f;

/// Vertical field of view of the main camera (degrees): both fighters fit across a portrait screen
/// at the side view's 4.5 units.
inline constexpr float kFieldOfView = 55.0f;

}  // namespace camera_defaults
