/*
 * Builds view and projection matrices from a camera's pose and lens, then chains both to place a
 * world point on the screen in pixels.
 */
#include "engine/render/CameraView.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 CameraView::ViewMatrix() const {
    return glm::inverse(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation));
}

glm::mat4 CameraView::ProjectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(verticalFovDegrees), aspect, nearClip, farClip);
}

glm::vec3 CameraView::WorldToScreen(const glm::vec3& world, float width, float height) const {
    glm::vec4 eye = ViewMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = ProjectionMatrix(width / height) * eye;
    // A point in the camera's own plane has w = 0, which cannot divide.
    if (clip.w == 0.0f) return {0.0f, 0.0f, eye.z};
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, eye.z};
}

}  // namespace engine
