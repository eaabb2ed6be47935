/*
 * Runs the built game as a separate process and judges it by what it leaves on disk. One test has
 * a headless win write a clip, then checks its streams, length and middle frame with ffprobe and
 * ffmpeg. The other records a headless run, plays its replay back without the headless flag and
 * compares both event files through Events. Each test works in its own temporary directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/CommandOutput.h"
#include "../support/TempDir.h"

namespace {

// The clip of the first counter, as a headless run saves it, read back by Debian's ffprobe.
TEST(CounterClip, AHeadlessRunSavesTheCounterAsAnH264ClipOfSixSeconds) {
    testsupport::TempDir dir;
    const std::string clip = dir.File("clip.mp4");
    const std::string run = std::string(COUNTERPOSE_BIN) + " --headless --autoplay --levels 1 --seed 7 --data-dir " +
                            dir.File("data") + " --clip-on-win " + clip + " > " + dir.File("out.txt") + " 2>&1";
    // Both output streams went to out.txt, so a non-zero exit prints the game's own messages with
    // the failure.
    ASSERT_EQ(std::system(run.c_str()), 0) << testsupport::CommandOutput("cat " + dir.File("out.txt"));
    ASSERT_TRUE(std::filesystem::exists(clip));
    EXPECT_LE(std::filesystem::file_size(clip), 2u * 1024u * 1024u) << "at most 2 MB";

    const auto probe = nlohmann::json::parse(
        testsupport::CommandOutput(
            "ffprobe -v error -count_frames -show_entries "
            "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames:format=duration -of json " +
            clip),
        nullptr, false);
    // With exceptions off, a failed parse yields a discarded value, so this must come before any
    // indexing.
    ASSERT_FALSE(probe.is_discarded());
    // The checks in the loop run only for streams that exist; without these flags an empty list
    // would pass.
    bool video = false, audio = false;
    for (const auto& s : probe["streams"]) {
        if (s["codec_type"] == "video") {
            video = true;
            EXPECT_EQ(s["codec_name"], "h264");
            EXPECT_EQ(s["width"], 720);
            EXPECT_EQ(s["height"], 1280);
            EXPECT_EQ(s["r_frame_rate"], "30/1");
            EXPECT_EQ(s["nb_read_frames"], "180") << "6 s at 30 frames a second";
        } else if (s["codec_type"] == "audio") {
            audio = true;
            EXPECT_EQ(s["codec_name"], "aac") << "the impact's sound";
        }
    }
    EXPECT_TRUE(video);
    EXPECT_TRUE(audio);
    // ffprobe writes the duration as a JSON string, hence the conversion.
    const double seconds = std::stod(probe["format"]["duration"].get<std::string>());
    EXPECT_NEAR(seconds, 6.0, 0.1);

    // The middle frame shows the figures: not one flat colour.
    const std::string frame = dir.File("middle.gray");
    // Second 3 is halfway through the clip. 720x1280 shrinks by 8 to 90x160, and gray holds one
    // byte per pixel, so the file must be 14400 bytes.
    ASSERT_EQ(std::system(("ffmpeg -v error -y -ss 3 -i " + clip +
                           " -frames:v 1 -vf scale=90:160 -f rawvideo -pix_fmt gray " + frame)
                              .c_str()),
              0);
    const std::string gray = testsupport::CommandOutput("cat " + frame);
    ASSERT_EQ(gray.size(), 90u * 160u);
    int lo = 255, hi = 0;
    // Read as unsigned, since a plain char may be signed and would turn brightness above 127
    // negative.
    for (unsigned char c : gray) {
        lo = std::min<int>(lo, c);
        hi = std::max<int>(hi, c);
    }
    EXPECT_GT(hi - lo, 80) << "figures against the stage";
}

// Every event of a run but log lines and memory figures.
std::vector<nlohmann::json> Events(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::istringstream in(testsupport::CommandOutput("cat " + path));
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        // The discarded test comes first because indexing an unparsable line by key would throw.
        if (e.is_discarded() || e["event"] == "log") continue;
        // Memory use differs between processes and would break the comparison of otherwise equal
        // runs.
        e.erase("heap_kb");
        e.erase("rss_kb");
        out.push_back(e);
    }
    return out;
}

TEST(WindowReplay, AHeadlessRunPlayedBackInTheWindowGivesItsEvents) {
    testsupport::TempDir dir;
    const std::string bin = COUNTERPOSE_BIN;
    ASSERT_EQ(std::system((bin + " --headless --autoplay --levels 1 --seed 7 --data-dir " + dir.File("data") +
                           " --events " + dir.File("recorded.jsonl") + " >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string replays = testsupport::CommandOutput("ls " + dir.File("data") + "/replays/*.cpreplay");
    ASSERT_FALSE(replays.empty());
    // ls prints one path per line; the first is taken without its newline, which would otherwise
    // split the command below.
    const std::string file = replays.substr(0, replays.find('\n'));
    ASSERT_EQ(
        std::system((bin + " --replay " + file + " --msaa 0 --events " + dir.File("window.jsonl") + " >/dev/null 2>&1")
                        .c_str()),
        0);
    const auto recorded = Events(dir.File("recorded.jsonl"));
    // Two empty lists would compare equal, so the recording must first prove it holds a real run.
    ASSERT_GT(recorded.size(), 20u);
    EXPECT_EQ(Events(dir.File("window.jsonl")), recorded);
}

}  // namespace
