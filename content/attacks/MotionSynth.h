#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "content/attacks/BodyPose.h"
#include "engine/anim/Clip.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Result.h"

namespace content {

/// Named whole-body poses ("idle", "guard", "dun", "lower") that keys start from.
using StanceMap = std::map<std::string, BodyPose, std::less<>>;

/// How one motion's keys are read.
///
/// A key is a JSON object: "t" (fraction of the clip, ascending), optionally "pose" (start this key from a
/// stance instead of the previous key), and any channels it changes; every other channel carries over
/// from the key before. Channels: "hips" [dx,dy,dz] m, "pelvis" / "torso" / "head" [x,y,z] degrees,
/// "lHand" "rHand" "lFoot" "rFoot" wrist / ankle targets, "lElbow" "rElbow" "lKnee" "rKnee" pole
/// directions, "lFootRot" "rFootRot" [x,y,z] degrees. A target is [x,y,z] in the root frame, or
/// {"aim": [dx,dy,dz]}: relative to the motion's aim point.
/// Motions are written for the right side; `mirror` plays them left-handed (the start stance stays as it is).
struct MotionContext {
    const StanceMap* stances = nullptr;  ///< not owned
    std::string start;                   ///< stance of the first key (and of the closing key)
    glm::vec3 aim{0.0f};                 ///< aim point in the root frame, for {"aim": ...} targets
    bool mirror = false;                 ///< play the motion left-handed
    bool closeWithStart = false;         ///< add a t = 1 key back in the start stance if the keys end earlier
};

/// A motion's keys resolved to whole poses, times as fractions.
struct PoseKeys {
    std::vector<float> times;
    std::vector<BodyPose> poses;
};

/// Reads a stance table: name -> channels, where "base" names a stance to start from.
engine::Result<StanceMap> ParseStances(const nlohmann::json& stances);
/// Resolves a key list (see MotionContext). Fails on unknown channels or stances and on times out of order.
engine::Result<PoseKeys> ResolveKeys(const nlohmann::json& keys, const MotionContext& context);
/// Solves every key on `skeleton` and writes a clip of `length` seconds with tracks for the trunk and limbs.
engine::Result<std::shared_ptr<const engine::Clip>> SynthesiseClip(const PoseKeys& keys, const std::string& name,
                                                                   float length, bool loop,
                                                                   const engine::Skeleton& skeleton);

}  // namespace content
