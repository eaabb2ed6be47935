#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

/// A recorded world pose of one bone: copied on assignment, refreshed in place with UpdateValue.
struct PosAndRotate {
    glm::vec3 Pos{0.0f};                       ///< world position
    glm::quat Rotate{1.0f, 0.0f, 0.0f, 0.0f};  ///< world rotation

    PosAndRotate() = default;
    PosAndRotate(const glm::vec3& setPos, const glm::quat& setRotate) : Pos(setPos), Rotate(setRotate) {}

    /// Overwrites both fields of this record.
    void UpdateValue(const glm::vec3& setPos, const glm::quat& setRotate) {
        Pos = setPos;
        Rotate = setRotate;
    }
};
