/*
 * Checks the camera kick as plain arithmetic, without a scene: Start sets direction, size, roll
 * and duration, Advance moves time on, and Offset and Roll are read between the calls.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "camera/CameraKick.h"

namespace {

// The drawn camera must come home exactly: a kick that left a remainder would shift the picture for
// the rest of the level, at any frame rate.
TEST(CameraKickTest, FullAtTheImpactBoundedThroughoutAndExactlyZeroAfterItsTime) {
    struct Case {
        float seconds;
        float dt;
    };
    for (Case c :
         {Case{0.18f, 1.0f / 60.0f}, Case{0.3f, 1.0f / 60.0f}, Case{0.25f, 1.0f / 144.0f}, Case{0.25f, 0.1f}}) {
        CameraKick kick;
        // The direction has length 5 and is normalised to (0.6, -0.8); times the size 0.1 that
        // gives the expected (0.06, -0.08).
        kick.Start({3.0f, -4.0f}, 0.1f, 2.0f, c.seconds);
        EXPECT_NEAR(glm::length(kick.Offset() - glm::vec2(0.06f, -0.08f)), 0.0f, 1e-6f) << "the impact frame's peak";
        EXPECT_FLOAT_EQ(kick.Roll(), 2.0f);
        for (float t = 0.0f; t < c.seconds; t += c.dt) {
            kick.Advance(c.dt);
            EXPECT_LE(glm::length(kick.Offset()), 0.1f + 1e-6f);
            EXPECT_LE(std::abs(kick.Roll()), 2.0f + 1e-6f);
        }
        // One step beyond the loop makes sure the end is passed even if the summed steps fell a
        // rounding error short of it.
        kick.Advance(c.dt);
        EXPECT_FALSE(kick.Active()) << c.seconds << " s at dt " << c.dt;
        EXPECT_EQ(kick.Offset(), glm::vec2(0.0f));
        EXPECT_EQ(kick.Roll(), 0.0f);
    }
}

TEST(CameraKickTest, BadInputKicksNothingAndNeverTurnsNonFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CameraKick idle;
    EXPECT_EQ(idle.Offset(), glm::vec2(0.0f)) << "no kick before the first";
    CameraKick kick;
    // A single NaN let through would spread to every later offset, so bad values must leave exact
    // zeros.
    kick.Start({nan, 1.0f}, nan, nan, nan);
    kick.Advance(nan);
    kick.Advance(-1.0f);
    EXPECT_EQ(kick.Offset(), glm::vec2(0.0f));
    EXPECT_EQ(kick.Roll(), 0.0f);
    kick.Start({0.0f, 0.0f}, 0.1f, 0.0f, 0.2f);
    EXPECT_EQ(kick.Offset(), glm::vec2(0.0f)) << "no direction, no shift";
}

}  // namespace
