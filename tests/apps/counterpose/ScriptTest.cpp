/*
 * Checks the text formats the game takes in: script files through ParseScript, single numbers
 * through ParseDecimal and command lines through ParseOptions. Good input is compared field by
 * field with the parsed result. Bad input must be refused with a message that leads back to the
 * line or option at fault.
 */
#include <gtest/gtest.h>

#include "apps/counterpose/Options.h"
#include "apps/counterpose/Script.h"

namespace {

using Kind = app::ScriptCommand::Kind;

TEST(ScriptTest, ParsesEveryCommandAndSkipsComments) {
    std::string error;
    auto s = app::ParseScript(
        "# intro\n"
        "tap @help   # the button\n"
        "wait 2.5\n"
        "wait-for touch_open\n"
        "press 540 900\n"
        "move 120 -40 0.5\n"
        "move 1 2\n"
        "\n"
        "release\n",
        error);
    ASSERT_TRUE(s) << error;
    // Nine lines give seven commands: the comment line and the blank line produce none.
    ASSERT_EQ(s->size(), 7u);
    EXPECT_EQ((*s)[0].kind, Kind::Tap);
    EXPECT_EQ((*s)[0].target, "help");
    EXPECT_EQ((*s)[1].seconds, 2.5f);
    EXPECT_EQ((*s)[2].event, "touch_open");
    EXPECT_EQ((*s)[3].point, glm::vec2(540, 900));
    // For move the point holds an offset, so negative parts are valid.
    EXPECT_EQ((*s)[4].point, glm::vec2(120, -40));
    EXPECT_EQ((*s)[4].seconds, 0.5f);
    // Leaving the seconds out gives 0.
    EXPECT_EQ((*s)[5].seconds, 0.0f);
    EXPECT_EQ((*s)[6].kind, Kind::Release);
    EXPECT_EQ((*s)[6].line, 9);
}

TEST(ScriptTest, RejectsBadLinesWithTheirNumber) {
    // Covers unknown commands and targets, missing or extra words, hex, a leading plus, unfinished
    // exponents, units, negative times and numbers out of range.
    const char* bad[] = {"jump 1 2",  "press 1",    "tap @elbow",  "wait",         "wait -1",      "move 1",
                         "release 3", "press x y",  "wait 0x10",   "wait 1e30",    "wait 100001",  "wait 5s",
                         "wait +1",   "wait 1e",    "wait .",      "press 1e9 0",  "move 1 2 1e6", "move 0x1 2",
                         "wait nan",  "wait 1.2.3", "press 1,5 2", "move 1 2 -0.5"};
    for (const char* line : bad) {
        std::string error;
        EXPECT_FALSE(app::ParseScript(std::string("wait 1\n") + line + "\n", error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

// Unlike move, move-to names a place on the screen, but it shares the optional seconds with their
// default of 0.
TEST(ScriptTest, MoveToTakesAnAbsolutePointAndOptionalSeconds) {
    std::string error;
    auto s = app::ParseScript("move-to 540 960 1\nmove-to 10.5 20\n", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->size(), 2u);
    EXPECT_EQ((*s)[0].kind, Kind::MoveTo);
    EXPECT_EQ((*s)[0].point, glm::vec2(540, 960));
    EXPECT_EQ((*s)[0].seconds, 1.0f);
    EXPECT_EQ((*s)[1].point, glm::vec2(10.5f, 20));
    EXPECT_EQ((*s)[1].seconds, 0.0f);
    const char* bad[] = {"move-to 1",     "move-to @foot",   "move-to 1 2 -1", "move-to 1 2 3 4", "move-to nan 2",
                         "move-to 1 inf", "move-to 1 2 inf", "move 1e40 0",    "wait inf"};
    for (const char* line : bad) {
        EXPECT_FALSE(app::ParseScript(std::string("wait 1\n") + line + "\n", error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

TEST(ScriptTest, OptionsTakeScriptOrAutoplayWithLevels) {
    std::string error;
    auto o = app::ParseOptions({"--headless", "--autoplay", "--levels", "3"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->autoplay);
    EXPECT_EQ(o->levels, 3);
    o = app::ParseOptions({"--script", "a.txt"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->script, "a.txt");
    // A script and the autoplay bot exclude each other, --levels needs --autoplay, and the level
    // count must be at least 1.
    EXPECT_FALSE(app::ParseOptions({"--script", "a.txt", "--autoplay"}, error));
    EXPECT_FALSE(app::ParseOptions({"--levels", "2"}, error));
    EXPECT_FALSE(app::ParseOptions({"--autoplay", "--levels", "0"}, error));
}

TEST(ScriptTest, DecimalNumbersAreTheWholeTextFiniteAndInRange) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // The range here is -100 to 100 with both ends included, so 100 passes and 101 fails. Spaces,
    // a trailing newline and a leading plus are refused, and 1e309 is too large for a double.
    const Case cases[] = {
        {"12", true, 12.0},   {"-0.5", true, -0.5}, {".5", true, 0.5},  {"5.", true, 5.0}, {"2e1", true, 20.0},
        {"1E-2", true, 0.01}, {"100", true, 100.0}, {"", false, 0},     {" 5", false, 0},  {"5 ", false, 0},
        {"0x10", false, 0},   {"inf", false, 0},    {"-inf", false, 0}, {"nan", false, 0}, {"1e309", false, 0},
        {"101", false, 0},    {"-101", false, 0},   {"+5", false, 0},   {"1e", false, 0},  {"e5", false, 0},
        {".", false, 0},      {"-", false, 0},      {"1..2", false, 0}, {"1e+", false, 0}, {"5\n", false, 0},
        {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        // The start value of -7 shows whether a refused text left the output untouched.
        double out = -7.0;
        EXPECT_EQ(app::ParseDecimal(c.text, -100.0, 100.0, out), c.ok) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(out, c.ok ? c.value : -7.0) << '"' << c.text << '"';
    }
}

TEST(ScriptTest, OptionsRefuseEmptyNamesAndNumbersOutOfRange) {
    // The option at fault comes first in each row, because the check below looks for args[0].
    const std::vector<std::vector<std::string>> bad = {
        {"--data-dir", ""},
        {"--events", ""},
        {"--script", ""},
        {"--seconds", "100001"},
        {"--seconds", "-0.1"},
        {"--seconds", "1e-400x"},
        {"--levels", "1000001", "--autoplay"},
        {"--levels", " 2", "--autoplay"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(app::ParseOptions(args, error)) << args[0] << " " << args[1];
        // A match at position 0 means the message begins with the option's name.
        EXPECT_EQ(error.rfind(args[0], 0), 0u) << error;
    }
    std::string error;
    auto o = app::ParseOptions({"--seconds", "100000", "--data-dir", "d"}, error);
    ASSERT_TRUE(o) << error;
    // 100000 is the largest length accepted, as 100001 is refused above.
    EXPECT_EQ(o->seconds, 100000.0);
    EXPECT_EQ(o->dataDir, "d");
}

TEST(ScriptTest, OptionsTakeTheAssetsPath) {
    std::string error;
    auto o = app::ParseOptions({"--headless", "--assets", "build/assets.zip"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->assets, "build/assets.zip");
    EXPECT_FALSE(app::ParseOptions({"--assets"}, error));
    EXPECT_FALSE(app::ParseOptions({"--assets", ""}, error));
    EXPECT_NE(error.find("--assets"), std::string::npos) << error;
    // The length of the path is limited too: 5000 characters are refused while parsing.
    EXPECT_FALSE(app::ParseOptions({"--assets", std::string(5000, 'a')}, error));
}

}  // namespace
