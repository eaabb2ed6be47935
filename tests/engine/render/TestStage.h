#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Scene.h"
#include "engine/render/CameraView.h"

namespace engine {

/// A small stage of ShapeRenderers for render tests and benchmarks: a floor, two figures of capsules
/// (blue defender at the origin facing +z, red attacker 1.5 in front facing it), a yellow ball between them and
/// a few props. The named points are where tests look for the colours.
struct TestStage {
    glm::vec3 defenderChest{0.0f, 1.15f, 0.0f};
    glm::vec3 attackerChest{0.0f, 1.15f, 1.5f};
    glm::vec3 ball{0.0f, 0.3f, 0.75f};
    float ballDiameter = 0.3f;
    /// The camera of the fight's side view: from +x, world +z to the right.
    CameraView camera;
};

/// Builds the stage into `scene` and returns where things are.
TestStage BuildTestStage(Scene& scene);

/// Moves the figures' limbs a little, as a fight would (phase in seconds).
void AnimateTestStage(Scene& scene, float seconds);

}  // namespace engine
