#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Clip.h"
#include "engine/core/Result.h"

namespace content {

/// Clips synthesised from a pose-key document, in document order.
using ClipList = std::vector<std::shared_ptr<const engine::Clip>>;

/// Builds clips from the compact pose-key format (JSON):
///
///   { "poses": { "stand": { "LeftUpperArm": [0, 0, 80], "hips": [0, -0.05, 0] },
///                "guard": { "base": "stand", "LeftLowerArm": [0, 128, -62] } },
///     "clips": [ { "name": "Guard", "length": 1.6, "loop": true,
///                  "keys": [[0, "guard"], [0.8, "~guard"], [1.6, "guard"]] } ] }
///
/// A pose gives local Euler angles (degrees, the engine's z-x-y order) per humanoid bone name and an
/// optional hips offset (metres); "base" inherits another pose's values first. A key names a pose at a
/// time; "~name" plays the pose mirrored left to right. Every bone any key of a clip sets gets a track
/// with a value at every key (rest where that key's pose is silent), so keys are full poses.
/// Fails on unknown bones or poses, a cycle of bases, keys out of time order or an invalid clip.
engine::Result<ClipList> BuildPoseClips(std::string_view json);

/// Reads a pose-key file and builds its clips (see BuildPoseClips).
engine::Result<ClipList> LoadPoseClips(const std::string& path);

}  // namespace content
