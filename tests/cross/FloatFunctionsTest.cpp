// The float functions the game links in place of the C library's (third_party/msun): their bits are the
// same on every target, so a case here holds on x86-64 and on arm64 alike. The inputs are ones where
// glibc's own functions give another last bit: a case fails if the C library's function got linked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Through a volatile so the compiler cannot fold the call at build time.
float Call(float (*fn)(float), float x) {
    volatile float in = x;
    return fn(in);
}

float Acos(float x) { return std::acos(x); }
float Asin(float x) { return std::asin(x); }
float Atan(float x) { return std::atan(x); }
float Tan(float x) { return std::tan(x); }

struct Case {
    const char* name;
    float (*fn)(float);
    float x;
    float expected;
};

TEST(FloatFunctionsTest, GiveTheGamesBitsWhereTheCLibraryDiffers) {
    const Case cases[] = {
        {"acosf", Acos, 0x1.ccd4aap-2f, 0x1.1a9f94p+0f}, {"acosf", Acos, 0x1.6674dp-1f, 0x1.972a54p-1f},
        {"asinf", Asin, 0x1.e667b6p-1f, 0x1.40d62ap+0f}, {"asinf", Asin, -0x1.332df6p-3f, -0x1.3457d6p-3f},
        {"atanf", Atan, 0x1.3357e8p-2f, 0x1.2a9554p-2f}, {"atanf", Atan, -0x1.3ffac2p+1f, -0x1.30b564p+0f},
        {"tanf", Tan, 0x1.cp+1f, 0x1.7f9362p-2f},        {"tanf", Tan, 0x1.4p+2f, -0x1.b0b4b6p+1f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.fn, c.x), c.expected) << c.name << "(" << c.x << ")";
    }
    volatile float y = -0x1.f32afcp+0f, x = 0x1.88a96p-1f;
    EXPECT_EQ(std::atan2(y, x), -0x1.323154p+0f);
    y = -0x1.ee08fcp+0f;
    x = -0x1.7e656p-1f;
    EXPECT_EQ(std::atan2(y, x), -0x1.f0a796p+0f);
}

// Within one unit in the last place of the double-precision result, over each function's range.
TEST(FloatFunctionsTest, StayWithinOneUlpOfTheDoubleResult) {
    struct Range {
        const char* name;
        float (*fn)(float);
        double (*reference)(double);
        float lo, hi;
    };
    const Range ranges[] = {
        {"acosf", Acos, [](double v) { return std::acos(v); }, -1.0f, 1.0f},
        {"asinf", Asin, [](double v) { return std::asin(v); }, -1.0f, 1.0f},
        {"atanf", Atan, [](double v) { return std::atan(v); }, -100.0f, 100.0f},
        {"tanf", Tan, [](double v) { return std::tan(v); }, -20.0f, 20.0f},
    };
    constexpr int kSteps = 100000;
    for (const Range& r : ranges) {
        for (int i = 0; i <= kSteps; ++i) {
            float x = r.lo + (r.hi - r.lo) * static_cast<float>(i) / kSteps;
            float got = Call(r.fn, x);
            float want = static_cast<float>(r.reference(x));
            float ulp = std::nextafter(std::fabs(want), std::numeric_limits<float>::infinity()) - std::fabs(want);
            ASSERT_LE(std::fabs(got - want), ulp) << r.name << "(" << x << ")";
        }
    }
    for (int i = 0; i <= 400; ++i) {
        for (int j = 0; j <= 400; ++j) {
            volatile float y = -3.0f + 6.0f * i / 400, x = -3.0f + 6.0f * j / 400;
            float got = std::atan2(y, x);
            float want = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
            float ulp = std::nextafter(std::fabs(want), std::numeric_limits<float>::infinity()) - std::fabs(want);
            ASSERT_LE(std::fabs(got - want), ulp) << "atan2f(" << y << ", " << x << ")";
        }
    }
}

TEST(FloatFunctionsTest, EdgesAsTheCStandardHasThem) {
    constexpr float kPi = 3.14159265f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Call(Acos, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Call(Acos, -1.0f), kPi);
    EXPECT_FLOAT_EQ(Call(Asin, 1.0f), kPi / 2);
    EXPECT_FLOAT_EQ(Call(Asin, -1.0f), -kPi / 2);
    EXPECT_TRUE(std::isnan(Call(Acos, 1.5f)));
    EXPECT_TRUE(std::isnan(Call(Asin, -2.0f)));
    EXPECT_TRUE(std::isnan(Call(Atan, nan)));
    EXPECT_FLOAT_EQ(Call(Atan, inf), kPi / 2);
    EXPECT_FLOAT_EQ(Call(Atan, -inf), -kPi / 2);
    EXPECT_EQ(Call(Tan, 0.0f), 0.0f);
    EXPECT_TRUE(std::isnan(Call(Tan, inf)));
    volatile float zero = 0.0f, minusOne = -1.0f, one = 1.0f;
    EXPECT_FLOAT_EQ(std::atan2(zero, minusOne), kPi);
    EXPECT_FLOAT_EQ(std::atan2(one, zero), kPi / 2);
    EXPECT_EQ(std::atan2(zero, one), 0.0f);
}

}  // namespace
