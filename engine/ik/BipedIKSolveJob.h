#pragma once

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonPose.h"
#include "engine/ik/BipedIK.h"

namespace engine {

/// Applies a figure's biped IK goals to its pose: each weighted limb is solved with TwoBoneIKJob in world
/// space, and the limb's local rotations are blended from animated to solved by the goal's weight.
/// Run it after all updates of the frame, with that frame's animated pose and goals.
struct BipedIKSolveJob {
    const Skeleton* skeleton = nullptr;  ///< not owned
    const BipedIK* ik = nullptr;         ///< not owned: goals and settings
    RootTransform root;                  ///< world placement of the skeleton's root parent (the model object)
    SkeletonPose* pose = nullptr;        ///< in: animated local pose; out: posed. Not owned
    WorldPose* world = nullptr;          ///< out: world pose of the result (also used as scratch). Not owned

    /// True when pointers are set, the pose matches the skeleton, and every limb with a weight above 0 exists
    /// as a direct chain (lower's parent is upper, end's parent is lower).
    bool Validate() const;
    /// Solves; false (pose untouched) when Validate fails.
    bool Run() const;
};

}  // namespace engine
