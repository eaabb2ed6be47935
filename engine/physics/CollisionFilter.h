#pragma once

#include <array>
#include <cstdint>
#include <unordered_set>

#include "engine/physics/PhysicsTypes.h"

namespace engine::detail {

/// What the filter needs to know about one body.
struct FilterInfo {
    int layer = 0;
    uint32_t group = 0;
    bool colliderEnabled = true;
    bool staticOrKinematic = false;
};

/// Layer matrix plus per-group self-collision; jointed pairs are filtered by Bullet's constraint refs.
class CollisionFilter {
public:
    CollisionFilter();
    /// Sets whether layers a and b collide (symmetric).
    void SetLayerCollision(int a, int b, bool collide);
    [[nodiscard]] bool GetLayerCollision(int a, int b) const;
    /// Sets whether bodies of one group touch each other.
    void SetGroupSelfCollision(uint32_t group, bool collide);
    /// True when the two bodies may touch.
    [[nodiscard]] bool ShouldCollide(const FilterInfo& a, const FilterInfo& b) const;

private:
    std::array<uint32_t, kLayerCount> layerMasks_{};
    std::unordered_set<uint32_t> groupsWithoutSelfCollision_;
};

}  // namespace engine::detail
