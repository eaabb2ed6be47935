/*
 * Checks keyframed clips, maps playback seconds to clip time and interpolates key lists. The
 * samplers expect a time that has already been through LocalTime and rely on keys in ascending
 * order, which Validate confirms, because they find their segment by binary search.
 */
#include "engine/anim/Clip.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

template <class Key>
bool Ascending(const std::vector<Key>& keys) {
    // Equal neighbouring times pass, which allows a sudden jump in value. The negated comparison
    // also rejects a NaN time next to another key.
    for (size_t i = 1; i < keys.size(); ++i)
        if (!(keys[i].time >= keys[i - 1].time)) return false;
    return true;
}

// Index of the first key after `time`: the segment to interpolate is [i-1, i].
template <class Key>
size_t UpperKey(const std::vector<Key>& keys, float time) {
    // With keys at 0, 1 and 2, time 1 gives index 2, so a key's own time starts the segment that
    // follows it.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    return static_cast<size_t>(it - keys.begin());
}

}  // namespace

bool Clip::Validate() const {
    // Written as a negation so that a NaN length fails too; LocalTime divides by this length when
    // looping.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    std::array<bool, kHumanoidBoneCount> seen{};
    for (const RotationTrack& track : tracks) {
        if (!IsValidHumanoidBone(track.bone) || track.keys.empty() || !Ascending(track.keys)) return false;
        bool& used = seen[static_cast<size_t>(track.bone)];
        if (used) return false;
        used = true;
    }
    return Ascending(hipsKeys);
}

float Clip::LocalTime(float seconds) const {
    if (!std::isfinite(seconds)) return 0.0f;
    if (loop) {
        float t = std::fmod(seconds, length);
        // fmod keeps the sign of its input: at length 2, -0.5 seconds stays -0.5 and becomes 1.5
        // here, so backward playback wraps properly.
        return t < 0.0f ? t + length : t;
    }
    return std::clamp(seconds, 0.0f, length);
}

glm::quat SampleRotationKeys(const std::vector<RotationKey>& keys, float time) {
    if (keys.empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const size_t hi = UpperKey(keys, time);
    if (hi == 0) return keys.front().value;
    if (hi == keys.size()) return keys.back().value;
    const RotationKey& a = keys[hi - 1];
    const RotationKey& b = keys[hi];
    const float span = b.time - a.time;
    const float u = span > 0.0f ? (time - a.time) / span : 1.0f;
    // glm::slerp takes the shorter arc, so keys written with either quaternion sign blend the same.
    return glm::normalize(glm::slerp(a.value, b.value, u));
}

glm::vec3 SampleOffsetKeys(const std::vector<PositionKey>& keys, float time) {
    if (keys.empty()) return glm::vec3(0.0f);
    const size_t hi = UpperKey(keys, time);
    if (hi == 0) return keys.front().offset;
    if (hi == keys.size()) return keys.back().offset;
    const PositionKey& a = keys[hi - 1];
    const PositionKey& b = keys[hi];
    const float span = b.time - a.time;
    const float u = span > 0.0f ? (time - a.time) / span : 1.0f;
    return a.offset + (b.offset - a.offset) * u;
}

}  // namespace engine
