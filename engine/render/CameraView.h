#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

/// A camera as plain data: the game's camera rig fills it each frame. The camera looks along its
/// rotation's +z with +x to the screen's right and +y up (the world's left-handed frame).
struct CameraView {
    glm::vec3 position{0.0f, 1.2f, -4.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float verticalFovDegrees = 40.0f;
    float nearClip = 0.05f;
    float farClip = 100.0f;

    /// World to camera (left-handed camera space, +z forward).
    glm::mat4 ViewMatrix() const;
    /// Camera space to GL clip space for a viewport of `aspect` = width / height.
    glm::mat4 ProjectionMatrix(float aspect) const;
    /// World point to pixels from the bottom-left of a `width` x `height` viewport; z is the distance
    /// in front of the camera (negative: behind).
    glm::vec3 WorldToScreen(const glm::vec3& world, float width, float height) const;
};

}  // namespace engine
