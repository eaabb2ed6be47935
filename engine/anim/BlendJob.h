#pragma once

#include <vector>

#include "engine/anim/SkeletonPose.h"

namespace engine {

/// Blends two poses of the same skeleton: output = a blended toward b by `weight`
/// (slerp on rotations, lerp on the hips). The output may alias either input.
struct BlendJob {
    const SkeletonPose* a = nullptr;                  ///< not owned
    const SkeletonPose* b = nullptr;                  ///< not owned; same size as a
    float weight = 0.0f;                              ///< 0 gives a, 1 gives b; clamped to [0, 1]
    const std::vector<float>* boneWeights = nullptr;  ///< optional per-bone factor on weight (a layer mask)
    bool blendHips = true;                            ///< false keeps a's hips (a mask that leaves the hips out)
    SkeletonPose* output = nullptr;                   ///< not owned; resized to a

    /// True when pointers are set and the sizes agree.
    bool Validate() const;
    /// Writes the blend; false (output untouched) when Validate fails.
    bool Run() const;
};

}  // namespace engine
