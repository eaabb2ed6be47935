#pragma once

#include <array>

#include <glm/vec3.hpp>

namespace content {

/// One key of the attacker's compact pose format: a few body angles and where the wrists and ankles
/// go. Positions and pole directions are in the figure's root frame (metres; +z forward, y up, +x the
/// figure's right, ground at y = 0); angles are Euler degrees in the engine's z-x-y order.
/// Limb arrays are indexed by kLeft / kRight.
struct BodyPose {
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;

    glm::vec3 hips{0.0f};    ///< hips offset from rest (crouch down, jump up, lunge forward)
    glm::vec3 pelvis{0.0f};  ///< hips rotation: x bends forward, y turns, z tilts
    glm::vec3 torso{0.0f};   ///< spine and chest rotation together, split evenly between the two
    glm::vec3 head{0.0f};    ///< head rotation under the neck
    std::array<glm::vec3, 2> hand{glm::vec3(-0.25f, 0.95f, 0.0f), glm::vec3(0.25f, 0.95f, 0.0f)};  ///< wrist targets
    std::array<glm::vec3, 2> elbow{glm::vec3(-0.3f, -1.0f, -0.4f),
                                   glm::vec3(0.3f, -1.0f, -0.4f)};                               ///< where elbows point
    std::array<glm::vec3, 2> foot{glm::vec3(-0.1f, 0.08f, 0.0f), glm::vec3(0.1f, 0.08f, 0.0f)};  ///< ankle targets
    std::array<glm::vec3, 2> knee{glm::vec3(-0.1f, 0.0f, 1.0f), glm::vec3(0.1f, 0.0f, 1.0f)};    ///< where knees point
    std::array<glm::vec3, 2> footAngles{glm::vec3(0.0f), glm::vec3(0.0f)};  ///< foot rotation in the root frame
};

/// The pose mirrored left to right: limbs swap sides, x coordinates flip, y and z angles change sign.
BodyPose Mirrored(const BodyPose& pose);

}  // namespace content
