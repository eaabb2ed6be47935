#pragma once

#include <glm/vec3.hpp>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

/// A configurable joint between a body and a connected body (or the world when connectedBody is empty).
/// The joint frame has x = axis (twist), z = secondaryAxis made orthogonal (the wide hinge), y = z × x.
/// Angles are Euler angles in the x, y, z order: the y range must stay inside ±90 degrees, so put the
/// narrowest range there. Linear axes are locked (a ball joint at the anchor) unless linearLocked is false.
struct JointDef {
    BodyId body;                                     ///< the jointed body (the child)
    BodyId connectedBody;                            ///< the parent; empty means the static world
    glm::vec3 anchor{0.0f};                          ///< in body's local frame (its transform frame)
    glm::vec3 axis{1.0f, 0.0f, 0.0f};                ///< twist axis, body-local
    glm::vec3 secondaryAxis{0.0f, 0.0f, 1.0f};       ///< hinge axis, body-local
    glm::vec3 angularLow{-180.0f, -45.0f, -180.0f};  ///< degrees per joint axis; low > high frees the axis
    glm::vec3 angularHigh{180.0f, 45.0f, 180.0f};    ///< degrees per joint axis
    bool linearLocked = true;                        ///< false frees the three linear axes
    bool enableCollision = false;                    ///< jointed bodies never touch unless this is set
    bool angularMotors = false;                      ///< velocity motors on the three angular axes (SetAngularMotor)
};

}  // namespace engine
