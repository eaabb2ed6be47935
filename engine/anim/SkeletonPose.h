#pragma once

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/Skeleton.h"

namespace engine {

/// A local pose: one local rotation per skeleton bone plus the hips' local position.
/// Every other bone keeps its rest position (clips animate rotations; only the hips move).
struct SkeletonPose {
    std::vector<glm::quat> localRotations;  ///< one per bone, skeleton order
    glm::vec3 hipsPosition{0.0f};           ///< local position of the translated bone (see TranslatedBone)

    /// The skeleton's rest pose.
    static SkeletonPose Rest(const Skeleton& skeleton);
    /// Resets to the rest pose of `skeleton`, resizing as needed (no allocation when the size matches).
    void SetToRest(const Skeleton& skeleton);
    /// True when the pose has one rotation per bone of `skeleton`.
    bool Matches(const Skeleton& skeleton) const {
        return static_cast<int>(localRotations.size()) == skeleton.BoneCount();
    }
};

/// The bone whose local position SkeletonPose::hipsPosition holds: the hips, or the root when there are no hips.
int TranslatedBone(const Skeleton& skeleton);

/// World placement of a skeleton's root parent (the model object).
struct RootTransform {
    glm::vec3 position{0.0f};                    ///< world position, metres
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< world rotation
};

/// A world pose: world position and rotation of every bone, skeleton order.
struct WorldPose {
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;

    /// True when sized for `skeleton`.
    bool Matches(const Skeleton& skeleton) const {
        return static_cast<int>(positions.size()) == skeleton.BoneCount() &&
               static_cast<int>(rotations.size()) == skeleton.BoneCount();
    }
};

/// Forward kinematics: local pose to world pose. The output is resized to the skeleton when needed.
struct LocalToWorldJob {
    const Skeleton* skeleton = nullptr;   ///< not owned
    const SkeletonPose* input = nullptr;  ///< not owned; must match the skeleton
    RootTransform root;                   ///< where the skeleton's root parent stands
    WorldPose* output = nullptr;          ///< not owned

    /// True when all pointers are set and the input matches the skeleton.
    bool Validate() const;
    /// Fills the output; false (output untouched) when Validate fails.
    bool Run() const;
};

/// The local rotation that gives a bone the world rotation `world` under a parent of world rotation `parent`.
inline glm::quat WorldToLocalRotation(const glm::quat& parent, const glm::quat& world) {
    return glm::normalize(glm::inverse(parent) * world);
}

}  // namespace engine
