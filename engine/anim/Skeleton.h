#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/HumanoidBone.h"

namespace engine {

/// One bone of a skeleton definition.
struct BoneDef {
    std::string name;                                ///< unique within the skeleton, e.g. "LeftUpperArm"
    HumanoidBone humanoid = HumanoidBone::LastBone;  ///< the humanoid role; LastBone for a bone with none
    int parent = -1;                                 ///< index of the parent bone, -1 for the root only
    glm::vec3 restPosition{0.0f};                    ///< local position under the parent, metres
    glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< local rotation under the parent
};

/// A skeleton as plain data; bones are listed parents first so one pass evaluates the world pose.
struct SkeletonDef {
    std::vector<BoneDef> bones;
};

/// An immutable, validated skeleton with lookup by humanoid id and by name.
/// The bone list keeps the definition's order; the root is bone 0.
class Skeleton {
public:
    /// Builds a skeleton; nullopt (and a reason in *error when given) if the definition is not valid:
    /// empty, a parent after its child, more than one root, duplicate names or humanoid ids.
    [[nodiscard]] static std::optional<Skeleton> Create(SkeletonDef def, std::string* error = nullptr);

    /// Number of bones.
    int BoneCount() const { return static_cast<int>(bones_.size()); }
    /// The definition of bone `index` (asserts on a bad index).
    const BoneDef& Bone(int index) const;
    /// All bones, parents first.
    const std::vector<BoneDef>& Bones() const { return bones_; }
    /// Index of the bone with this humanoid id, -1 when the skeleton has none (or for LastBone).
    int FindBone(HumanoidBone bone) const;
    /// Index of the bone with this exact name, -1 when none.
    int FindBone(std::string_view name) const;
    /// Index of the hips bone, -1 when the skeleton has none.
    int HipsIndex() const { return humanoidToIndex_[0]; }

private:
    Skeleton() = default;

    std::vector<BoneDef> bones_;
    std::array<int, kHumanoidBoneCount> humanoidToIndex_{};
};

}  // namespace engine
