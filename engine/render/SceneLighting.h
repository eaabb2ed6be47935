#pragma once

#include <glm/vec3.hpp>

namespace engine {

/// The look of a stage: one key light with a soft shadow, a sky/ground ambient, a rim light and a
/// gradient backdrop that the fog fades into. Colours are linear RGB; the defaults are a warm
/// afternoon on a pale stage.
struct SceneLighting {
    /// Towards the light (normalised by the renderer).
    glm::vec3 keyDirection{-0.45f, 0.85f, -0.35f};
    glm::vec3 keyColour{1.15f, 1.06f, 0.95f};
    glm::vec3 skyAmbient{0.26f, 0.31f, 0.42f};
    glm::vec3 groundAmbient{0.15f, 0.12f, 0.11f};
    glm::vec3 rimColour{0.30f, 0.36f, 0.52f};
    /// 0: no shadow, 1: shadowed parts get the ambient only.
    float shadowStrength = 0.8f;
    /// The shadow map covers a sphere of this radius around this point (the fight area).
    glm::vec3 shadowCentre{0.0f, 0.9f, 0.75f};
    float shadowRadius = 3.5f;
    /// Backdrop gradient (top and horizon, linear RGB) and distance fog towards the horizon colour.
    glm::vec3 backgroundTop{0.30f, 0.46f, 0.75f};
    glm::vec3 backgroundHorizon{0.86f, 0.80f, 0.74f};
    float fogStart = 9.0f;
    float fogEnd = 30.0f;
    /// A wide ground disc at y = 0 for scenes without a floor of their own.
    bool drawGround = false;
    glm::vec3 groundColour{0.62f, 0.58f, 0.54f};
};

}  // namespace engine
