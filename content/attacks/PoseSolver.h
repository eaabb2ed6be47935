#pragma once

#include "content/attacks/BodyPose.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonPose.h"

namespace content {

/// Turns a BodyPose into the local rotations of a standard humanoid: the trunk from its angles, then each
/// arm and leg by analytic two-bone IK toward its wrist or ankle target, bending in the plane its pole
/// gives. Elbows and knees come out as pure hinges (about the bone's rest y for arms, x for legs), so the
/// ragdoll's hinge joints can follow them. Targets out of reach stretch the limb straight toward them.
struct PoseSolveJob {
    const engine::Skeleton* skeleton = nullptr;  ///< a MakeStandardHumanoid skeleton; not owned
    const BodyPose* input = nullptr;             ///< not owned
    engine::SkeletonPose* output = nullptr;      ///< not owned; resized to the skeleton

    /// True when every pointer is set and the skeleton has the limbs and trunk bones solved here.
    bool Validate() const;
    /// Writes the pose; false (output untouched) when Validate fails.
    bool Run() const;
};

}  // namespace content
