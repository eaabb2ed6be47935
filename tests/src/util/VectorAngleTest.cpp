#include <cmath>

#include <gtest/gtest.h>

#include "util/Tools.h"

namespace {

TEST(GetVectorAngle3, WorkedExampleAndItsTimeOrder) {
    EXPECT_FLOAT_EQ(Tools::GetVectorAngle(glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), false), 270.0f);
    EXPECT_FLOAT_EQ(Tools::GetVectorAngle(glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), true), 90.0f);
}

TEST(GetVectorAngle3, SidesAgainstMinusZ) {
    // The approach turns on this: under 90 or over 270 means the target lies ahead of (0, 0, -1).
    struct Case {
        glm::vec3 begin;
        float angle;
    };
    const Case cases[] = {
        {{0, 0, -1}, 360.0f},                       // same direction: cross term 0, so 360 - 0
        {{0, 0, 1}, 180.0f},  {{-1, 0, 0}, 90.0f},  // exactly 90 on this side ...
        {{1, 0, 0}, 270.0f},                        // ... and 270 on the other: both walk back
        {{-1, 0, -1}, 45.0f}, {{1, 0, -1}, 315.0f}, {{-1, 0, 1}, 135.0f}, {{1, 0, 1}, 225.0f},
    };
    const glm::vec3 end(0, 0, -1);
    for (const Case& c : cases) {
        const glm::vec3 b = c.begin;
        EXPECT_NEAR(Tools::GetVectorAngle(b, end, false), c.angle, 1e-4f) << b.x << "," << b.z;
        EXPECT_NEAR(Tools::GetVectorAngle(b, end, true), 360.0f - c.angle, 1e-4f);
    }
    // Height enters the unsigned angle but not the side test.
    const float a = static_cast<float>(std::acos(2.0 / std::sqrt(33.0))) * 57.29578f;
    EXPECT_NEAR(Tools::GetVectorAngle(glm::vec3(-2, 5, -2), end, false), a, 1e-4f);
    EXPECT_NEAR(Tools::GetVectorAngle(glm::vec3(2, 5, -2), end, false), 360.0f - a, 1e-4f);
}

TEST(GetVectorAngle3, TinyVectorsGiveZeroBaseAngle) {
    // Below the 1e-15 length product the base angle is 0 and the cross term 0: 360.
    EXPECT_EQ(Tools::GetVectorAngle(glm::vec3(0.0f), glm::vec3(0, 0, -1), false), 360.0f);
    EXPECT_EQ(Tools::GetVectorAngle(glm::vec3(1e-9f, 0, 0), glm::vec3(0, 0, -1e-9f), false), 360.0f);
    EXPECT_EQ(Tools::GetVectorAngle(glm::vec3(0.0f), glm::vec3(0.0f), true), 0.0f);
}

TEST(GetVectorAngle2, QuadrantsFromPlusX) {
    struct Case {
        glm::vec2 to;
        float angle;
    };
    const Case cases[] = {
        {{1, 0}, 360.0f},   // collinear, same way
        {{-1, 0}, 180.0f},  // collinear, opposite
        {{0, 1}, 90.0f},   {{0, -1}, 270.0f},  {{1, 1}, 45.0f},
        {{1, -1}, 315.0f}, {{-1, -1}, 225.0f}, {{3, 4}, 53.130104f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Tools::GetVectorAngle(glm::vec2(1, 0), c.to, false), c.angle, 1e-4f) << c.to.x << "," << c.to.y;
        EXPECT_NEAR(Tools::GetVectorAngle(glm::vec2(1, 0), c.to, true), 360.0f - c.angle, 1e-4f);
    }
}

TEST(GetVectorAngle2, UsesTheGivenDegreeFactor) {
    // acos(0.6) = 0.927295218 rad; times 57.29578 in single precision.
    const float expected = static_cast<float>(std::acos(0.6)) * 57.29578f;
    EXPECT_EQ(Tools::GetVectorAngle(glm::vec2(1, 0), glm::vec2(3, 4), false), expected);
    EXPECT_EQ(Tools::GetVectorAngle(glm::vec2(0.0f), glm::vec2(1, 0), false), 360.0f);
}

TEST(DistanceInPlane, IgnoresTheChosenAxis) {
    // Offsets 3, 4 and 12 along x, y and z.
    const glm::vec3 pos(1, 2, 3);
    const glm::vec3 dis(4, 6, 15);
    EXPECT_FLOAT_EQ(Tools::DistanceInPlane(pos, dis, 0), std::sqrt(16.0f + 144.0f));
    EXPECT_FLOAT_EQ(Tools::DistanceInPlane(pos, dis, 1), std::sqrt(9.0f + 144.0f));
    EXPECT_FLOAT_EQ(Tools::DistanceInPlane(pos, dis, 2), 5.0f);
    EXPECT_FLOAT_EQ(Tools::DistanceInPlane(pos, dis, 3), 13.0f);
    EXPECT_FLOAT_EQ(Tools::DistanceInPlane(pos, dis, -1), 13.0f);
}

}  // namespace
