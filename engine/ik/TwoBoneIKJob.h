#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// Analytic two-bone IK (upper bone, lower bone, end) in world space.
///
/// Method: the law-of-cosines solution for a two-segment chain (D. Holden, "Simple Two Joint IK", 2017,
/// theorangeduck.com), with the chain's own bend plane kept. The middle joint is placed in the plane through
/// the start joint, the target direction and a bend direction: the animated pose's bend when the limb is
/// visibly bent, otherwise `bendHint` (blended smoothly between the two near straight). A goal out of reach
/// puts the limb straight toward it; one too close folds the limb as far as the bone lengths allow.
///
/// The results are world-space corrections: the upper bone's new world rotation is
/// upperCorrection * old, the lower bone's is lowerCorrection * upperCorrection * old.
struct TwoBoneIKJob {
    glm::vec3 start{0.0f};                 ///< world position of the upper bone (hip / shoulder joint)
    glm::vec3 mid{0.0f};                   ///< world position of the lower bone (knee / elbow)
    glm::vec3 end{0.0f};                   ///< world position of the end bone (ankle / wrist)
    glm::vec3 target{0.0f};                ///< where the end should go
    glm::vec3 bendHint{0.0f, 0.0f, 1.0f};  ///< world direction the middle joint bends toward when straight
    glm::quat* upperCorrection = nullptr;  ///< out, not owned
    glm::quat* lowerCorrection = nullptr;  ///< out, not owned
    glm::vec3* solvedEnd = nullptr;        ///< optional out: where the end lands
    bool* reached = nullptr;               ///< optional out: the end lands within 1 mm of the target

    /// True when the outputs are set and both bones have a length above 0.1 mm.
    bool Validate() const;
    /// Computes the corrections; false (outputs untouched) when Validate fails.
    bool Run() const;
};

/// The shortest rotation taking direction `from` to direction `to` (any lengths above zero).
glm::quat RotationBetween(const glm::vec3& from, const glm::vec3& to);

}  // namespace engine
