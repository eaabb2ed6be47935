#pragma once

#include "engine/physics/PhysicsWorld.h"

namespace engine::test {

/// A world with a static floor whose top face is at y = 0, stepped at 0.02 s.
struct PhysicsTestContext {
    explicit PhysicsTestContext(const PhysicsWorldDef& def = {}) : world(def) {
        floor = world.CreateBody({.isStatic = true,
                                  .position = {0.0f, -0.5f, 0.0f},
                                  .userData = 1,
                                  .collider = {.shape = ColliderShape::Box, .halfExtents = {20.0f, 0.5f, 20.0f}}});
    }
    /// Steps n fixed steps.
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) world.Step();
    }
    /// A capsule lying along x (stable at rest) with its lowest point at base.
    BodyId Capsule(glm::vec3 base, float radius = 0.1f, float height = 0.6f, float mass = 1.0f) {
        return world.CreateBody({.mass = mass,
                                 .position = base + glm::vec3(0.0f, radius, 0.0f),
                                 .collider = {.radius = radius, .height = height, .direction = 0}});
    }

    PhysicsWorld world;
    BodyId floor;
};

}  // namespace engine::test
