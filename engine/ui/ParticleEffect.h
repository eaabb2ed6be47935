#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {

/// A burst of screen particles (the win confetti): emitted from the element's centre, flying out under
/// gravity and fading. Simulated headless; the renderer draws the live ones.
class ParticleEffect final : public Component {
public:
    /// Particles emitted at Play.
    int burstCount = 60;
    /// Seconds each particle lives.
    float lifetime = 1.5f;
    /// Start speed range in canvas units per second.
    float speedMin = 300.0f;
    float speedMax = 900.0f;
    /// Downward acceleration, canvas units per second squared.
    float gravity = 1200.0f;
    glm::vec4 color{1.0f, 0.85f, 0.2f, 1.0f};
    /// Seed of the particles' directions (reproducible bursts).
    uint32_t seed = 1;

    struct Particle {
        glm::vec2 position;  ///< canvas units from the element's pivot
        glm::vec2 velocity;
        float age;
    };

    /// Starts a new burst (the old one ends).
    void Play();
    void Stop();
    /// Some particle is still alive.
    bool IsPlaying() const { return !particles_.empty(); }
    /// Number of bursts started so far.
    int PlayCount() const { return playCount_; }
    const std::vector<Particle>& Particles() const { return particles_; }

    void Update() override;

private:
    std::vector<Particle> particles_;
    int playCount_ = 0;
};

}  // namespace engine
