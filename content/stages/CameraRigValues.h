#pragma once

#include <glm/glm.hpp>

namespace content {

/// The camera rig's scene values and the look target's posture.
///
/// The look target stands at `lookPosition` turned 180° about y, so its right axis R is world -x, its
/// forward F is world -z and its up U is world +y. The rig's offset is R·right - F·back + U·up, scaled
/// to `distanceLength`:
///  - start view: (-x)(-1) - (-z)(0.8) + y(0.45) = (1, 0.45, 0.8) -> ×5.5/1.357 = (4.05, 1.82, 3.24): the
///    camera stands front-right of the defender at (4.05, 2.72, 3.99), the two fighters apart on screen.
///  - side view after the help button (back 0, up 0, right -1, length 4.5, set by the game): offset
///    -R·4.5 = (+4.5, 0, 0), camera at (4.5, 0.9, 0.75) looking along -x. The screen's right is
///    up × forward = y × (-x) = +z, as the posing needs (finger right = world +z). Both offsets keep
///    `distanceRight` at -1, so the 2-second swing never passes through a zero offset.
/// Framing of the side view (portrait 1080 × 1920, vertical field of view 60°): the horizontal half
/// angle is atan(tan 30° · 1080/1920) = 18.0°. The fighters fill z in [-0.5, 2] (defender at 0, attacker
/// at 1.5, reach included) and x in [-0.45, 0.45]; their nearest side is 4.05 from the camera, where the
/// half width is 4.05 · 0.325 = 1.32 ≥ 1.25, half of the 2.5 they span around the look point's z = 0.75.
/// The half height there is 4.05 · tan 30° = 2.34, room for y in [0, 1.9] around the look height 0.9.
struct CameraRigValues {
  float distanceBack = 0.8f;     ///< start offset against the look target's forward
  float distanceUp = 0.45f;      ///< start offset along its up
  float distanceRight = -1.0f;   ///< start offset along its right (-1: world +x)
  float distanceLength = 5.5f;   ///< start distance from the look target, world units
  float smooth = 3.0f;           ///< follow rate per second of the Normal state
  glm::vec3 lookPosition{0.0f, 0.45f, 0.75f};      ///< look target: between the fighters, at chest height
  glm::vec3 lookEulerDegrees{0.0f, 180.0f, 0.0f}; ///< look target's rotation (facing -z)
  float verticalFov = 60.0f;     ///< main camera's vertical field of view, degrees
  float nearPlane = 0.1f;
  float farPlane = 200.0f;
  float referenceWidth = 1080.0f;   ///< the portrait screen the framing is checked on, pixels
  float referenceHeight = 1920.0f;
};

}  // namespace content
