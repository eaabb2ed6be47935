#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

/// One touching point of a contact pair.
struct ContactPoint {
    glm::vec3 point{0.0f};    ///< world position (middle of the two surface points)
    glm::vec3 normal{0.0f};   ///< world normal pointing from body b toward body a
    float separation = 0.0f;  ///< signed distance, metres: negative is penetration (at most 0.1 mm apart)
};

/// Two bodies that touched at the end of the last fixed step. a < b by BodyId.
struct ContactPair {
    BodyId a;
    BodyId b;
    uint64_t userDataA = 0;
    uint64_t userDataB = 0;
    bool isTrigger = false;            ///< one of the two colliders is a trigger (no response happened)
    std::vector<ContactPoint> points;  ///< never empty
};

}  // namespace engine
