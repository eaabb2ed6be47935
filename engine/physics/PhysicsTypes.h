#pragma once

#include <cstdint>
#include <functional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// A rigid body's handle: slot index plus generation; generation 0 is the empty handle.
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;

    /// True when this handle was ever issued (it may still name a destroyed body: ask the world).
    [[nodiscard]] bool IsSet() const { return generation != 0; }
    friend bool operator==(BodyId, BodyId) = default;
    friend auto operator<=>(BodyId, BodyId) = default;
};

/// A joint's handle, same scheme as BodyId.
struct JointId {
    uint32_t index = 0;
    uint32_t generation = 0;

    /// True when this handle was ever issued.
    [[nodiscard]] bool IsSet() const { return generation != 0; }
    friend bool operator==(JointId, JointId) = default;
};

/// A world pose: position in metres and rotation.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// How a force is applied (the amount is spread over one fixed step or applied at once).
enum class ForceMode {
    Force,           ///< newtons, acting over the whole next fixed step
    Acceleration,    ///< m/s², acting over the whole next fixed step, mass ignored
    Impulse,         ///< N·s, applied once at the start of the next step
    VelocityChange,  ///< m/s, applied once, mass ignored
};

/// Collision detection mode; the continuous modes switch on Bullet's swept-sphere CCD.
enum class CollisionDetection { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

/// Pose interpolation between fixed steps for rendering (see PhysicsWorld::GetInterpolatedPose).
enum class Interpolation { None, Interpolate, Extrapolate };

/// Freeze flags (world axes), combined with |.
enum RigidbodyConstraints : uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

/// Number of collision layers; a layer is 0..kLayerCount-1.
inline constexpr int kLayerCount = 32;

}  // namespace engine

template <>
struct std::hash<engine::BodyId> {
    size_t operator()(engine::BodyId id) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(id.generation) << 32) | id.index);
    }
};
