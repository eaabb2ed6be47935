/*
 * Checks how ParseOptions reads the options for screen size, safe area, GLES and context loss, and
 * how SafeAreaFor turns insets into a rectangle. Refused values must return nothing and leave a
 * message that names the option at fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/counterpose/Options.h"

namespace {

TEST(PhoneOptionsTest, ScreenSafeAreaContextAndGlesAreRead) {
    std::string error;
    auto o = app::ParseOptions(
        {"--gles", "--recreate-context-at", "4.5", "--screen", "1440x3200", "--safe-area", "60,150,40,120"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->gles);
    EXPECT_DOUBLE_EQ(o->recreateContextAt, 4.5);
    EXPECT_EQ(o->screenWidth, 1440);
    EXPECT_EQ(o->screenHeight, 3200);
    // Insets left, top, right, bottom become the screen's rectangle from the bottom-left.
    EXPECT_EQ(o->SafeAreaFor(1440, 3200), glm::vec4(60.0f, 120.0f, 1340.0f, 2930.0f));

    auto plain = app::ParseOptions({}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->gles);
    // A negative time means none was asked for. A given -1 is refused, so the two can't be
    // confused.
    EXPECT_LT(plain->recreateContextAt, 0.0);
    EXPECT_EQ(plain->SafeAreaFor(1080, 1920), glm::vec4(0.0f, 0.0f, 1080.0f, 1920.0f));
}

TEST(PhoneOptionsTest, BadValuesAreRefusedWithTheOptionNamed) {
    const std::vector<std::vector<std::string>> bad = {
        {"--screen", "1440"},
        {"--screen", "1440x"},
        {"--screen", "10x3200"},
        {"--screen", "1440x99999"},
        {"--screen", "-720x1280"},
        {"--safe-area", "0,0,0"},
        {"--safe-area", "0,0,0,0,0"},
        {"--safe-area", "0,-1,0,0"},
        {"--safe-area", "a,0,0,0"},
        {"--recreate-context-at", "-1"},
        {"--recreate-context-at", "nan"},
        {"--recreate-context-at", "inf"},
        {"--screen", "720x1280", "--safe-area", "400,0,400,0"},  // nothing left between the insets
        {"--safe-area", "0,1000,0,920"},                         // on the headless 1080 x 1920 screen
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(app::ParseOptions(args, error)) << args[0] << " " << args[1];
        // In the row with two options each value is fine alone, but 400 + 400 exceeds the width of
        // 720; the message must name the second option, --safe-area.
        EXPECT_NE(error.find(args.size() > 2 ? args[2] : args[0]), std::string::npos) << error;
    }
}

}  // namespace
