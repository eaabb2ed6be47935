/*
 * Writes replays to text and files and reads them back, expecting either the same data or an error
 * that says what is wrong. The tests start from one valid sample, which ToText writes and
 * ParseReplay or LoadReplay reads. Damage is done to the text, the parsed JSON or the file in
 * between, so each refusal can be traced to one change. The last test covers clearing old replays
 * out of the data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "replay/ReplayFile.h"
#include "support/TempDir.h"

namespace {

// Builds a valid replay from values that a careless format would lose: a seed of full width, bytes
// that are not text, a negative level code and fractions with no short decimal form.
replay::ReplayData Sample() {
    replay::ReplayData d;
    d.build = replay::ReplayBuild();
    d.seed = 18446744073709551557ull;  // the largest 64-bit prime: every bit of the seed survives
    d.stagedCode = 8033;
    d.lang = "zh-Hant";
    d.adFill = 0.25;
    d.adLatency = 1.5;
    // The length keeps the bytes after the first zero: 16 of JSON, the zero, 0xFF and the
    // literal's own closing zero make 19.
    d.startPrefs = std::string("{\"int\":{\"A0\":1}}\0\xff", 19);
    d.startDatabase = "SQLite format 3";
    d.levelCodes = {-1000, 8033, 210};
    d.frames = 600;
    d.screenWidth = 540;
    d.screenHeight = 960;
    // Samples are sparse, with frame numbers that rise and stay below the frame count. These three
    // are a press, a move while held and a release.
    d.input = {{.frame = 0, .down = true, .held = true, .position = {540.0f, 395.0f}},
               {.frame = 7, .held = true, .position = {375.3411865234375f, 1211.6215f}},
               {.frame = 8, .up = true, .position = {0.1f, -0.0f}}};
    return d;
}

TEST(ReplayFile, ATextRoundTripKeepsEveryFieldExactly) {
    const replay::ReplayData d = Sample();
    auto back = replay::ParseReplay(replay::ToText(d));
    ASSERT_TRUE(back) << back.Error();
    const replay::ReplayData& r = back.Value();
    EXPECT_EQ(r.build, d.build);
    // A double cannot hold this seed: it would round up to 2^64, which no longer fits in 64 bits.
    EXPECT_EQ(r.seed, d.seed);
    EXPECT_EQ(r.stagedCode, d.stagedCode);
    EXPECT_EQ(r.lang, d.lang);
    EXPECT_EQ(r.adFill, d.adFill);
    EXPECT_EQ(r.adLatency, d.adLatency);
    EXPECT_EQ(r.startPrefs, d.startPrefs);
    EXPECT_EQ(r.startDatabase, d.startDatabase);
    EXPECT_EQ(r.levelCodes, d.levelCodes);
    EXPECT_EQ(r.frames, d.frames);
    EXPECT_EQ(r.screenWidth, 540);
    EXPECT_EQ(r.screenHeight, 960);
    ASSERT_EQ(r.input.size(), d.input.size());
    for (size_t i = 0; i < d.input.size(); ++i) {
        EXPECT_EQ(r.input[i].frame, d.input[i].frame);
        EXPECT_EQ(r.input[i].down, d.input[i].down);
        EXPECT_EQ(r.input[i].up, d.input[i].up);
        EXPECT_EQ(r.input[i].held, d.input[i].held);
        EXPECT_EQ(r.input[i].position, d.input[i].position) << "positions come back bit for bit";
    }
}

// The text itself is sound, so the refusal must come from the build alone, and the message must
// name the build that made the replay.
TEST(ReplayFile, AReplayFromAnotherBuildIsRefusedSayingSo) {
    replay::ReplayData d = Sample();
    d.build = "0.0-elsewhere";
    auto r = replay::ParseReplay(replay::ToText(d));
    ASSERT_FALSE(r);
    EXPECT_NE(r.Error().find("another build"), std::string::npos) << r.Error();
    EXPECT_NE(r.Error().find("0.0-elsewhere"), std::string::npos) << r.Error();
}

// Each case breaks one field of a good replay.
struct Damage {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*apply)(nlohmann::json&);
    // Text the error must contain besides the general words about a damaged file.
    const char* says;
};

TEST(ReplayFile, ADamagedFileGetsAClearErrorNamingWhatIsWrong) {
    // Several cases sit right at a limit. The third sample moved to frame 7 equals the second, so
    // frame numbers must rise strictly. With the count cut to 8 the last valid frame is 7, which
    // leaves the sample at frame 8 past the end. A null fill stands for a number that is not
    // finite, as JSON has no way to write one.
    const Damage cases[] = {
        {"no seed", [](nlohmann::json& j) { j.erase("seed"); }, "seed"},
        {"negative seed", [](nlohmann::json& j) { j["seed"] = -3; }, "seed"},
        {"fill not finite", [](nlohmann::json& j) { j["ad_fill"] = nullptr; }, "ad_fill"},
        {"fill out of range", [](nlohmann::json& j) { j["ad_fill"] = 1.5; }, "ad_fill"},
        {"step zero", [](nlohmann::json& j) { j["step"] = 0.0; }, "step"},
        {"screen too small",
         [](nlohmann::json& j) {
             j["screen"] = {10, 1920};
         },
         "screen"},
        {"prefs not base64", [](nlohmann::json& j) { j["start_prefs"] = "%%%"; }, "start_prefs"},
        {"code not whole", [](nlohmann::json& j) { j["level_codes"][1] = 1.5; }, "level code"},
        {"frames negative", [](nlohmann::json& j) { j["frames"] = -1; }, "frames"},
        {"sample too short",
         [](nlohmann::json& j) {
             j["input"][0] = {0, 5, 1.0};
         },
         "sample 0"},
        {"flags out of range", [](nlohmann::json& j) { j["input"][1][1] = 9; }, "sample 1"},
        {"position huge", [](nlohmann::json& j) { j["input"][1][2] = 1e30; }, "sample 1"},
        {"frames out of order", [](nlohmann::json& j) { j["input"][2][0] = 7; }, "frame order"},
        {"sample past the end", [](nlohmann::json& j) { j["frames"] = 8; }, "frame order"},
        {"other format", [](nlohmann::json& j) { j["format"] = 2; }, "format"},
    };
    for (const Damage& c : cases) {
        // Parsed afresh for each case, so one damage does not carry over into the next.
        nlohmann::json j = nlohmann::json::parse(replay::ToText(Sample()));
        c.apply(j);
        auto r = replay::ParseReplay(j.dump());
        ASSERT_FALSE(r) << c.name;
        EXPECT_NE(r.Error().find("damaged replay file"), std::string::npos) << c.name << ": " << r.Error();
        EXPECT_NE(r.Error().find(c.says), std::string::npos) << c.name << ": " << r.Error();
    }
    // Covers input that fails before any field is looked at, including valid JSON that is not an
    // object.
    for (const std::string text : {"", "{", "[1,2]", "not json at all"}) {
        auto r = replay::ParseReplay(text);
        ASSERT_FALSE(r) << text;
        EXPECT_NE(r.Error().find("damaged replay file"), std::string::npos) << r.Error();
    }
}

TEST(ReplayFile, ATruncatedOrOversizedFileIsRefused) {
    testsupport::TempDir dir;
    // The stream written below is a temporary, closed at the end of its statement, so the half
    // text is on disk before it is loaded.
    const std::string text = replay::ToText(Sample());
    { std::ofstream(dir.File("cut.cpreplay")) << text.substr(0, text.size() / 2); }
    auto cut = replay::LoadReplay(dir.File("cut.cpreplay"));
    ASSERT_FALSE(cut);
    EXPECT_NE(cut.Error().find("damaged replay file"), std::string::npos) << cut.Error();

    // Grows the same broken file to one byte over the limit. The error now speaks of size and not
    // of damage, so the size is checked before the text is parsed.
    std::filesystem::resize_file(dir.File("cut.cpreplay"), replay::kMaxReplayBytes + 1);
    auto big = replay::LoadReplay(dir.File("cut.cpreplay"));
    ASSERT_FALSE(big);
    EXPECT_NE(big.Error().find("larger than"), std::string::npos) << big.Error();

    auto missing = replay::LoadReplay(dir.File("none.cpreplay"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Error().find("cannot read"), std::string::npos) << missing.Error();
}

TEST(ReplayFile, TheDataFolderKeepsTheNewestTwentyReplays) {
    testsupport::TempDir dir;
    std::vector<std::string> made;
    for (int i = 0; i < 25; ++i) {
        // Each path is asked for after the previous replay has been saved, so the 25 must get
        // different names even when made in quick succession.
        made.push_back(replay::NewReplayPath(dir.Path()));
        ASSERT_TRUE(replay::SaveReplay(made.back(), Sample()));
    }
    std::ofstream(replay::ReplayFolder(dir.Path()) + "/notes.txt") << "not a replay";
    // 25 replays less the 20 kept makes 5 removed, those with index 0 to 4. The text file is
    // neither counted nor deleted.
    EXPECT_EQ(replay::KeepNewestReplays(dir.Path(), 20), 5);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(std::filesystem::exists(made[i]), i >= 5) << made[i];
    EXPECT_TRUE(std::filesystem::exists(replay::ReplayFolder(dir.Path()) + "/notes.txt"));
}

}  // namespace
