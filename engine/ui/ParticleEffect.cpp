/*
 * Simulates a burst of particles on the CPU: Play fills the list, Update moves and ages it, and
 * the effect ends when the list is empty.
 */
#include "engine/ui/ParticleEffect.h"

#include <cmath>
#include <random>

#include "engine/core/Time.h"

namespace engine {

void ParticleEffect::Play() {
    particles_.clear();
    // Counted before seeding, so successive bursts differ yet repeat from run to run.
    ++playCount_;
    // A local generator: bursts never disturb the game's seeded random draws.
    std::mt19937 rng(seed + static_cast<uint32_t>(playCount_));
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::uniform_real_distribution<float> speed(speedMin, speedMax);
    particles_.reserve(static_cast<size_t>(burstCount > 0 ? burstCount : 0));
    for (int i = 0; i < burstCount; ++i) {
        float a = angle(rng), v = speed(rng);
        particles_.push_back({{0.0f, 0.0f}, {std::cos(a) * v, std::sin(a) * v}, 0.0f});
    }
}

void ParticleEffect::Stop() { particles_.clear(); }

void ParticleEffect::Update() {
    if (particles_.empty()) return;
    float dt = Time::DeltaTime();
    for (Particle& p : particles_) {
        // Velocity changes before position: at gravity 1200 and a step of 0.1 s, a particle at
        // rest drops 12 units.
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
}

}  // namespace engine
