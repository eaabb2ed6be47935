/*
 * Turns the gap between a body and its target into a capped velocity change for one step; both
 * drives share one implicit PD solve, and a rotation gap is first reduced to a rotation vector so
 * that the same formula fits it.
 */
#include "engine/ragdoll/MuscleDrive.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318530718f;

glm::vec3 ClampLength(glm::vec3 v, float maxLength) {
    const float length = glm::length(v);
    return length > maxLength && length > 0.0f ? v * (maxLength / length) : v;
}

glm::vec3 ImplicitPd(glm::vec3 error, glm::vec3 velocityError, float frequency, float damping, float maxAccel,
                     float h) {
    const float w = kTwoPi * frequency;
    const float denominator = 1.0f + 2.0f * damping * w * h + h * h * w * w;
    const glm::vec3 dv = (h * w * w * error + 2.0f * damping * w * h * velocityError) / denominator;
    // With 4 Hz, damping 1 and h = 0.02, a 0.1 m error at rest gives about 0.56 m/s, below the cap
    // of 150 * 0.02 = 3 m/s.
    return ClampLength(dv, maxAccel * h);
}

}  // namespace

glm::vec3 PinDrive::VelocityChange() const {
    return ImplicitPd(targetPosition - position, targetVelocity - velocity, frequency, damping, maxAcceleration, dt);
}

glm::vec3 RotationPinDrive::VelocityChange() const {
    return ImplicitPd(RotationError(rotation, targetRotation), targetAngularVelocity - angularVelocity, frequency,
                      damping, maxAcceleration, dt);
}

glm::vec3 RotationError(const glm::quat& from, const glm::quat& to) {
    glm::quat q = to * glm::inverse(from);
    if (q.w < 0.0f) q = -q;  // shortest way round
    const glm::vec3 axis(q.x, q.y, q.z);
    const float s = glm::length(axis);
    // For a tiny turn the sine of the half angle equals the half angle, so twice the axis part is
    // the rotation vector and the division by s is avoided.
    if (s < 1e-7f) return axis * 2.0f;
    const float angle = 2.0f * std::atan2(s, q.w);
    return axis * (angle / s);
}

glm::vec3 AngularVelocityBetween(const glm::quat& previous, const glm::quat& current, float dt) {
    return dt > 0.0f ? RotationError(previous, current) / dt : glm::vec3(0.0f);
}

}  // namespace engine
