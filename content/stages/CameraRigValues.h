#pragma once

#include <glm/glm.hpp>

#include "camera/CameraRig.h"

namespace content {

/// The camera rig's scene values and the look target's posture.
///
/// The look target stands at `lookPosition` turned 180° about y and rolled 10° about its forward axis, so
/// its right axis R is (-cos 10°, -sin 10°, 0) (world -x, dipped), its forward F is world -z and its up U
/// is y tilted toward -x. The rig's offset is R·right - F·back + U·up, scaled to `distanceLength`:
///  - start view (back 0.8, up 0.45, right -1, length 5.5): in front of the defender to the right and
///    above, the two fighters apart on screen.
///  - side view after the help button (back 0, up 0, right -1, length 4.5, set by the game): offset
///    -R·4.5 = (4.43, 0.78, 0): beside the fight on +x, 10° above the look point, looking down a little so
///    the attacker's far-side fist shows in the gap between the fighters. The screen's right stays +z, as
///    the posing needs (finger right = world +z). Both offsets keep `distanceRight` at -1, so the 2-second
///    swing never passes through a zero offset.
/// Framing of the side view (portrait 1080 × 1920, vertical field of view 62°): the fighters fill z in
/// [-0.5, 2] (defender at 0, attacker spawning at 1.5, reach included) around the look point's z = 0.75,
/// and y in [0, 1.9]. The look point sits at knee height: the screen centre, where the introductory hint
/// ends, is where the defender's foot meets the attacker's knee.
struct CameraRigValues : CameraRigSettings {
    CameraRigValues()
        : CameraRigSettings{
              .distanceBack = 0.8f,
              .distanceUp = 0.45f,
              .distanceRight = -1.0f,  // -1: world +x
              .distanceLength = 5.5f,
              .smooth = 3.0f,
              .lookPosition = {0.0f, 0.45f, 0.75f},        // between the fighters, at knee height
              .lookEulerDegrees = {0.0f, 180.0f, -10.0f},  // facing -z, rolled: a raised side view
              .verticalFov = 62.0f,
              .nearPlane = 0.1f,
              .farPlane = 200.0f,
          } {}
    float referenceWidth = 1080.0f;  ///< the portrait screen the framing is checked on, pixels
    float referenceHeight = 1920.0f;
};

}  // namespace content
