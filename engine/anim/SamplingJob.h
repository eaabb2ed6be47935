#pragma once

#include "engine/anim/Clip.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonPose.h"

namespace engine {

/// Samples a clip at a time into a local pose for one skeleton.
/// Bones the clip has no track for get their rest rotation; tracks for bones the skeleton lacks are skipped.
struct SamplingJob {
    const Clip* clip = nullptr;          ///< not owned; must pass Clip::Validate (checked in debug builds)
    const Skeleton* skeleton = nullptr;  ///< not owned
    float time = 0.0f;                   ///< seconds of playback; wrapped or clamped by the clip
    SkeletonPose* output = nullptr;      ///< not owned; resized to the skeleton when needed

    /// True when all pointers are set.
    bool Validate() const;
    /// Writes the sampled pose; false (output untouched) when Validate fails.
    bool Run() const;
};

}  // namespace engine
