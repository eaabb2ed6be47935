#pragma once

#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Clip.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/StandardHumanoid.h"

namespace engine::test {

inline Skeleton MakeHumanoid() { return *Skeleton::Create(MakeStandardHumanoid()); }

inline glm::quat AboutX(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }

// A clip that turns one bone about x from `from` to `to` degrees over its length.
inline std::shared_ptr<Clip> TurnClip(std::string name, float length, bool loop,
                                      HumanoidBone bone = HumanoidBone::Spine, float from = 0.0f, float to = 90.0f) {
    auto clip = std::make_shared<Clip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->loop = loop;
    clip->tracks.push_back({.bone = bone, .keys = {{0.0f, AboutX(from)}, {length, AboutX(to)}}});
    return clip;
}

// Angle of a rotation in degrees (0..180).
inline float AngleDegrees(const glm::quat& q) {
    const float w = std::min(1.0f, std::abs(q.w));
    return glm::degrees(2.0f * std::acos(w));
}

// Angle between two rotations in degrees.
inline float AngleBetween(const glm::quat& a, const glm::quat& b) { return AngleDegrees(glm::inverse(a) * b); }

}  // namespace engine::test
