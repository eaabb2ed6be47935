#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// Inputs of one pin: an implicit PD that pulls a body's centre of mass toward its target.
struct PinDrive {
    glm::vec3 position{0.0f};  ///< current, world
    glm::vec3 velocity{0.0f};
    glm::vec3 targetPosition{0.0f};
    glm::vec3 targetVelocity{0.0f};
    float frequency = 4.0f;          ///< Hz
    float damping = 1.0f;            ///< ratio
    float maxAcceleration = 150.0f;  ///< m/s²
    float dt = 0.02f;                ///< s

    /// Velocity change for this step (before weighting). Implicit (stable for any gain): the PD is
    /// evaluated at the end of the step, Δv = (h·ω²·e + 2ζω·h·(v_t − v)) / (1 + 2ζω·h + h²ω²).
    [[nodiscard]] glm::vec3 VelocityChange() const;
};

/// The same PD on rotations: angular velocity change toward a target orientation.
struct RotationPinDrive {
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 angularVelocity{0.0f};
    glm::quat targetRotation{1, 0, 0, 0};
    glm::vec3 targetAngularVelocity{0.0f};
    float frequency = 4.0f;
    float damping = 1.0f;
    float maxAcceleration = 150.0f;  ///< rad/s²
    float dt = 0.02f;

    /// Angular velocity change for this step (before weighting).
    [[nodiscard]] glm::vec3 VelocityChange() const;
};

/// World rotation vector (axis · angle, shortest way) that turns `from` into `to`.
[[nodiscard]] glm::vec3 RotationError(const glm::quat& from, const glm::quat& to);

/// Angular velocity (world, rad/s) that moved `previous` to `current` in dt.
[[nodiscard]] glm::vec3 AngularVelocityBetween(const glm::quat& previous, const glm::quat& current, float dt);

}  // namespace engine
