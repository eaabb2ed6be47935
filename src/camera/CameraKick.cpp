/*
 * Turns a kick into a fading swing: Start stores finite values and resets the age, Advance ages
 * it, and Offset and Roll scale the same Shape, so shift and roll stay in step.
 */
#include "camera/CameraKick.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace {

/// Swings within a kick: the picture overshoots back once and settles.
constexpr float kSwings = 2.0f;
// A kick of zero or non-finite length still lasts this long, so it shows at full size until time
// advances.
constexpr float kShortest = 1.0f / 120.0f;

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

void CameraKick::Start(glm::vec2 direction, float amplitude, float rollDegrees, float seconds) {
    const float length = glm::length(direction);
    direction_ = Finite(length) && length > 1e-6f ? direction / length : glm::vec2(0.0f);
    amplitude_ = Finite(amplitude) ? amplitude : 0.0f;
    roll_ = Finite(rollDegrees) ? rollDegrees : 0.0f;
    duration_ = Finite(seconds) ? std::max(seconds, kShortest) : kShortest;
    age_ = 0.0f;
}

void CameraKick::Advance(float seconds) {
    if (!Finite(seconds) || seconds <= 0.0f) return;
    age_ = std::min(age_ + seconds, duration_);
}

float CameraKick::Shape() const {
    if (!Active()) return 0.0f;
    const float u = age_ / duration_;
    const float fall = (1.0f - u) * (1.0f - u);
    // A quarter of the way in, the cosine is -1 and the fall 0.5625, so the picture sits 0.5625 of
    // the amplitude on the opposite side.
    return fall * std::cos(u * kSwings * 2.0f * 3.14159265f);
}

glm::vec2 CameraKick::Offset() const { return direction_ * (amplitude_ * Shape()); }

float CameraKick::Roll() const { return roll_ * Shape(); }
