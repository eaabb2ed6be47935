#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/ragdoll/MuscleDrive.h"

namespace engine {
namespace {

TEST(MuscleDrive, RotationErrorIsTheShortestAxisAngle) {
    struct Case {
        glm::vec3 axis;
        float degrees;
    };
    for (const Case& c : {Case{{0, 1, 0}, 90}, Case{{1, 0, 0}, -45}, Case{{0, 0, 1}, 179}, Case{{1, 1, 0}, 10}}) {
        const glm::quat from = glm::angleAxis(0.3f, glm::normalize(glm::vec3(1, 2, 3)));
        const glm::quat to = glm::angleAxis(glm::radians(c.degrees), glm::normalize(c.axis)) * from;
        const glm::vec3 e = RotationError(from, to);
        EXPECT_NEAR(glm::length(e), glm::radians(std::abs(c.degrees)), 1e-4f);
        EXPECT_NEAR(std::abs(glm::dot(glm::normalize(e), glm::normalize(c.axis))), 1.0f, 1e-4f);
    }
    // -q is the same rotation: still the short way.
    const glm::quat q = glm::angleAxis(0.2f, glm::vec3(0, 1, 0));
    EXPECT_NEAR(glm::length(RotationError(glm::quat(1, 0, 0, 0), -q)), 0.2f, 1e-5f);
    EXPECT_NEAR(AngularVelocityBetween(glm::quat(1, 0, 0, 0), q, 0.1f).y, 2.0f, 1e-4f);
}

TEST(MuscleDrive, PinSettlesWithoutRingingAndFollowsAMovingTarget) {
    // A free point mass driven by the pin alone, 10 cm off (below the acceleration cap).
    glm::vec3 x(0.0f), v(0.0f);
    float left = 0.1f;
    for (int i = 0; i < 100; ++i) {
        const PinDrive pin{.position = x, .velocity = v, .targetPosition = {0.1f, 0, 0}, .dt = 0.02f};
        v += pin.VelocityChange();
        x += v * 0.02f;
        EXPECT_LE(x.x, 0.1f * 1.03f) << "overshoot at step " << i;  // the discrete step overshoots ~2%, once
        left = 0.1f - x.x;
    }
    EXPECT_LT(left, 0.001f);
    // Moving target: the lag vanishes because the target velocity is fed forward.
    x = v = glm::vec3(0.0f);
    glm::vec3 target(0.0f);
    for (int i = 0; i < 200; ++i) {
        target.z += 2.0f * 0.02f;
        const PinDrive pin{
            .position = x, .velocity = v, .targetPosition = target, .targetVelocity = {0, 0, 2}, .dt = 0.02f};
        v += pin.VelocityChange();
        x += v * 0.02f;
    }
    EXPECT_NEAR(x.z, target.z + 2.0f * 0.02f, 0.005f);  // lands where the target will be after the step
}

TEST(MuscleDrive, PinAccelerationIsCapped) {
    const PinDrive pin{.targetPosition = {100, 0, 0}, .maxAcceleration = 150.0f, .dt = 0.02f};
    EXPECT_NEAR(glm::length(pin.VelocityChange()), 3.0f, 1e-4f);
    const RotationPinDrive turn{.targetRotation = glm::angleAxis(3.0f, glm::vec3(0, 1, 0)), .maxAcceleration = 100.0f};
    EXPECT_NEAR(glm::length(turn.VelocityChange()), 2.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
