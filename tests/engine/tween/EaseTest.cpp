/*
 * Checks the easing curves at their ends, at a few known values and for their shape. Most tests
 * loop over a shared list of curves; the back curves are left out of the monotonic test because
 * they may run past their ends.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

namespace {

using engine::Ease;
using engine::EaseValue;

// Kept by hand: a curve that is missing here escapes the looping tests.
constexpr Ease kAll[] = {Ease::Linear,  Ease::InSine,    Ease::OutSine,  Ease::InOutSine, Ease::InQuad,
                         Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,  Ease::OutCubic,  Ease::InOutCubic,
                         Ease::InBack,  Ease::OutBack,   Ease::InOutBack};

TEST(Ease, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (Ease ease : kAll) {
        SCOPED_TRACE(static_cast<int>(ease));
        EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f);
        // Input outside 0 to 1 gives the end values, even for curves that overshoot inside the
        // range.
        EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f);
        EXPECT_EQ(EaseValue(ease, 1.5f), 1.0f);
        // Close to the ends the curves approach their ends continuously.
        EXPECT_NEAR(EaseValue(ease, 1e-4f), 0.0f, 1e-3f);
        EXPECT_NEAR(EaseValue(ease, 1.0f - 1e-4f), 1.0f, 1e-3f);
    }
}

TEST(Ease, DefaultIsOutQuad) {
    EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad);
    // The curve is 1 - (1 - t)^2: 1 - 0.25 = 0.75 here, and 1 - 0.5625 = 0.4375 on the next line.
    EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.25f), 0.4375f);
}

TEST(Ease, CurvesWithoutOvershootRiseMonotonically) {
    for (Ease ease : kAll) {
        if (ease == Ease::InBack || ease == Ease::OutBack || ease == Ease::InOutBack) continue;
        SCOPED_TRACE(static_cast<int>(ease));
        float last = 0.0f;
        for (int i = 1; i <= 100; ++i) {
            const float v = EaseValue(ease, static_cast<float>(i) / 100.0f);
            EXPECT_GE(v, last);
            last = v;
        }
    }
}

TEST(Ease, OutBackOvershootsThenSettles) {
    float peak = 0.0f;
    for (int i = 1; i < 100; ++i) peak = std::max(peak, EaseValue(Ease::OutBack, static_cast<float>(i) / 100.0f));
    EXPECT_GT(peak, 1.05f);
    EXPECT_LT(peak, 1.15f);
    EXPECT_EQ(EaseValue(Ease::OutBack, 1.0f), 1.0f);
}

}  // namespace
