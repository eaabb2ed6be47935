#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/HumanoidBone.h"

namespace engine {

/// A local-rotation key: at `time` seconds the bone's local rotation is `value` (replacing the rest rotation).
struct RotationKey {
    float time = 0.0f;                        ///< seconds from the clip start, ascending within a track
    glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};  ///< local rotation under the parent bone
};

/// A hips key: at `time` seconds the hips sit at rest position + `offset` (clips carry height, not travel).
struct PositionKey {
    float time = 0.0f;       ///< seconds, ascending
    glm::vec3 offset{0.0f};  ///< metres, in the hips' parent frame
};

/// The keys of one humanoid bone.
struct RotationTrack {
    HumanoidBone bone = HumanoidBone::LastBone;
    std::vector<RotationKey> keys;  ///< at least one
};

/// A keyframed humanoid clip. Tracks address bones by humanoid id, so one clip plays on every skeleton
/// proportion; bones without a track hold their rest rotation. Keys interpolate by slerp (rotations) and
/// lerp (hips); before the first key and after the last the end keys hold.
struct Clip {
    std::string name;                   ///< unique within a controller; override controllers swap by it
    float length = 1.0f;                ///< seconds, > 0
    bool loop = false;                  ///< looping clips wrap time; others clamp to [0, length]
    std::vector<RotationTrack> tracks;  ///< at most one per bone
    std::vector<PositionKey> hipsKeys;  ///< optional hips offset keys

    /// True when length > 0, every track has keys in ascending time on a distinct valid bone, and hips keys
    /// ascend.
    bool Validate() const;
    /// The clip-local time for `seconds` of playback: wrapped when looping, clamped otherwise.
    float LocalTime(float seconds) const;
};

/// The value of a key list at `time` (seconds, already clip-local); identity for an empty list.
glm::quat SampleRotationKeys(const std::vector<RotationKey>& keys, float time);
/// The hips offset at `time`; zero for an empty list.
glm::vec3 SampleOffsetKeys(const std::vector<PositionKey>& keys, float time);

}  // namespace engine
