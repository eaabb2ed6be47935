// Builds the once-per-step contact report from Bullet's persistent manifolds.
#include <algorithm>
#include <tuple>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {
constexpr float kTouchingDistance = 1e-4f;
}  // namespace

void PhysicsWorld::Impl::CollectContacts() {
    contacts.clear();
    const int manifoldCount = dispatcher->getNumManifolds();
    for (int m = 0; m < manifoldCount; ++m) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const int pointCount = manifold->getNumContacts();
        if (pointCount == 0) continue;
        const btCollisionObject* objA = manifold->getBody0();
        const btCollisionObject* objB = manifold->getBody1();
        const int ia = objA->getUserIndex();
        const int ib = objB->getUserIndex();
        if (ia < 0 || ib < 0 || !bodies.IsAlive(uint32_t(ia)) || !bodies.IsAlive(uint32_t(ib))) continue;
        // A manifold outlives a filter change; its points are stale once the pair stops being processed.
        if (!dispatcher->btCollisionDispatcher::needsCollision(objA, objB) ||
            !detail::ShouldCollide(bodies, filter, objA, objB)) {
            continue;
        }

        const bool swap = IdOf(uint32_t(ib)) < IdOf(uint32_t(ia));
        ContactPair pair;
        pair.a = IdOf(uint32_t(swap ? ib : ia));
        pair.b = IdOf(uint32_t(swap ? ia : ib));
        pair.userDataA = bodies.At(pair.a.index).def.userData;
        pair.userDataB = bodies.At(pair.b.index).def.userData;
        pair.isTrigger =
            bodies.At(uint32_t(ia)).def.collider.isTrigger || bodies.At(uint32_t(ib)).def.collider.isTrigger;
        for (int p = 0; p < pointCount; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // Points linger until they drift past the breaking threshold; only touching ones count. A resting
            // body hovers within float noise of zero, hence the tenth of a millimetre of slack.
            if (point.getDistance() > kTouchingDistance) continue;
            // Bullet's normal sits on body 1 and points toward body 0.
            const glm::vec3 normal = detail::ToGlm(point.m_normalWorldOnB);
            pair.points.push_back({.point = 0.5f * (detail::ToGlm(point.getPositionWorldOnA()) +
                                                    detail::ToGlm(point.getPositionWorldOnB())),
                                   .normal = swap ? -normal : normal,
                                   .separation = float(point.getDistance())});
        }
        if (pair.points.empty()) continue;
        contacts.push_back(std::move(pair));
    }
    std::sort(contacts.begin(), contacts.end(),
              [](const ContactPair& x, const ContactPair& y) { return std::tie(x.a, x.b) < std::tie(y.a, y.b); });
    // Two manifolds of one pair (possible with compound shapes) merge into one entry.
    for (size_t i = 1; i < contacts.size();) {
        if (contacts[i].a == contacts[i - 1].a && contacts[i].b == contacts[i - 1].b) {
            auto& points = contacts[i - 1].points;
            points.insert(points.end(), contacts[i].points.begin(), contacts[i].points.end());
            contacts.erase(contacts.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

}  // namespace engine
