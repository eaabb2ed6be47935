/*
 * Decides whether two bodies may touch, from their own flags, a layer matrix held as one bit mask
 * per layer, and a set of groups whose members ignore each other. The setters edit those tables
 * and ShouldCollide reads them on each call, so a change counts from the next query.
 */
#include "engine/physics/CollisionFilter.h"

#include <cassert>

namespace engine::detail {

CollisionFilter::CollisionFilter() { layerMasks_.fill(~0u); }

void CollisionFilter::SetLayerCollision(int a, int b, bool collide) {
    assert(a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount);
    if (collide) {
        // Both rows are written because GetLayerCollision reads only row a: (2, 5) sets bit 5 of
        // row 2 and bit 2 of row 5.
        layerMasks_[a] |= 1u << b;
        layerMasks_[b] |= 1u << a;
    } else {
        layerMasks_[a] &= ~(1u << b);
        layerMasks_[b] &= ~(1u << a);
    }
}

bool CollisionFilter::GetLayerCollision(int a, int b) const {
    assert(a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount);
    return (layerMasks_[a] >> b) & 1u;
}

void CollisionFilter::SetGroupSelfCollision(uint32_t group, bool collide) {
    if (group == 0) return;  // group 0 means "no group"
    if (collide) {
        groupsWithoutSelfCollision_.erase(group);
    } else {
        groupsWithoutSelfCollision_.insert(group);
    }
}

bool CollisionFilter::ShouldCollide(const FilterInfo& a, const FilterInfo& b) const {
    if (!a.colliderEnabled || !b.colliderEnabled) return false;
    // Nothing can push a static or kinematic body, so such pairs are never contacts.
    if (a.staticOrKinematic && b.staticOrKinematic) return false;
    if (!GetLayerCollision(a.layer, b.layer)) return false;
    if (a.group != 0 && a.group == b.group && groupsWithoutSelfCollision_.contains(a.group)) return false;
    return true;
}

}  // namespace engine::detail
