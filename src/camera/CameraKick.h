#pragma once

#include <glm/vec2.hpp>

/// A camera kick: a jolt of the drawn picture that swings back and dies out. The offset is full at the
/// moment of the kick (the impact frame shows it), swings about twice and is exactly zero once the kick
/// has lasted its duration, so the drawn camera always comes home.
class CameraKick {
public:
    /// Starts a kick along `direction` (camera plane: x right, y up; normalised here, zero: no shift)
    /// of `amplitude` world units and `rollDegrees` of roll, lasting `seconds` (at least one frame's worth).
    void Start(glm::vec2 direction, float amplitude, float rollDegrees, float seconds);
    /// Game seconds pass (negative or non-finite: nothing).
    void Advance(float seconds);
    /// The shift in the camera plane now (world units).
    glm::vec2 Offset() const;
    /// The roll now (degrees).
    float Roll() const;
    bool Active() const { return age_ < duration_; }

private:
    /// 1 at the start, 0 from the end on: a quadratic fall times a swing.
    float Shape() const;

    glm::vec2 direction_{0.0f};
    float amplitude_ = 0.0f;
    float roll_ = 0.0f;
    float duration_ = 0.0f;
    float age_ = 0.0f;
};
