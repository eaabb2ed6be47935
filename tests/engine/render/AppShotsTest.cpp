// The game's own screenshots of one scripted fight, compared across GL contexts: desktop GL 3.3 against
// GLES 3.0, a run whose context is destroyed and made anew against one whose is not, and phone screens
// with safe areas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb_image.h>
#include <nlohmann/json.hpp>

namespace {
namespace fs = std::filesystem;

fs::path OutDir() {
    const char* out = std::getenv("CP_RENDER_OUT");
    fs::path dir = fs::path(out ? out : ".") / "app-shots";
    fs::create_directories(dir);
    return dir;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Image ReadPng(const fs::path& path) {
    Image image;
    int n = 0;
    unsigned char* pixels = stbi_load(path.string().c_str(), &image.width, &image.height, &n, 3);
    if (!pixels) return {};
    image.rgb.assign(pixels, pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    stbi_image_free(pixels);
    return image;
}

// Share of pixels where some channel differs by more than `tolerance`.
double DifferentShare(const Image& a, const Image& b, int tolerance) {
    size_t differ = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int{a.rgb[i + c]} - int{b.rgb[i + c]}) > tolerance) {
                ++differ;
                break;
            }
        }
    }
    return static_cast<double>(differ) / static_cast<double>(std::max<size_t>(a.rgb.size() / 3, 1));
}

struct GameRun {
    std::vector<nlohmann::json> events;  ///< less log lines and memory figures
    std::vector<Image> shots;
    int exitCode = -1;
};

const char* kScript = "tap @help\nwait-for touch_open\npress @hand\nmove 60 -30 0.5\nwait 1\nrelease\nwait 3\n";

// The scripted fight, headless with screenshots at `times`, and `extra` options.
GameRun RunGame(const std::string& name, const std::string& extra, const std::vector<float>& times) {
    const fs::path dir = OutDir();
    const fs::path script = dir / "script.txt";
    std::ofstream(script) << kScript;
    const fs::path events = dir / (name + ".jsonl"), data = dir / (name + "-data");
    fs::remove(events);
    fs::remove_all(data);
    std::string command = std::string(COUNTERPOSE_BIN) + " --headless --seed 3 --data-dir " + data.string() +
                          " --script " + script.string() + " --seconds 12 --events " + events.string() + extra;
    std::vector<fs::path> files;
    for (size_t i = 0; i < times.size(); ++i) {
        files.push_back(dir / (name + "-" + std::to_string(i) + ".png"));
        fs::remove(files.back());
        command += " --screenshot-at " + std::to_string(times[i]) + " " + files.back().string();
    }
    GameRun run;
    run.exitCode = std::system((command + " > " + (dir / (name + ".out")).string() + " 2>&1").c_str());
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded() || e.value("event", "") == "log") continue;
        e.erase("heap_kb");
        e.erase("rss_kb");
        run.events.push_back(std::move(e));
    }
    for (const fs::path& file : files) run.shots.push_back(ReadPng(file));
    return run;
}

bool Seen(const GameRun& run, const std::string& name) {
    for (const auto& e : run.events) {
        if (e.value("event", "") == name) return true;
    }
    return false;
}

void ExpectSameRun(const GameRun& a, const GameRun& b, double share, int tolerance) {
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    ASSERT_TRUE(Seen(a, "touch_open")) << "the run played no fight";
    ASSERT_EQ(a.events.size(), b.events.size()) << "the runs have other events";
    for (size_t i = 0; i < a.events.size(); ++i) ASSERT_EQ(a.events[i], b.events[i]) << "event " << i << " differs";
    ASSERT_EQ(a.shots.size(), b.shots.size());
    for (size_t i = 0; i < a.shots.size(); ++i) {
        ASSERT_GT(a.shots[i].width, 0) << "screenshot " << i << " missing";
        ASSERT_EQ(a.shots[i].width, b.shots[i].width);
        ASSERT_EQ(a.shots[i].height, b.shots[i].height);
        EXPECT_LE(DifferentShare(a.shots[i], b.shots[i], tolerance), share) << "screenshot " << i << " differs";
    }
}

TEST(AppShotsTest, GlesDrawsTheFrameThatDesktopGlDraws) {
    const GameRun gl = RunGame("gl", "", {5.0f, 9.0f});
    const GameRun gles = RunGame("gles", " --gles", {5.0f, 9.0f});
    // The same scene, shaders and interface: at most a sliver of pixels differs by a few levels.
    ExpectSameRun(gl, gles, 0.002, 6);
}

TEST(AppShotsTest, AFrameAfterALostContextIsTheFrameWithoutTheLoss) {
    const GameRun plain = RunGame("plain", "", {5.0f, 9.0f});
    // Lost just before the first shot (the fight is on), so its frame is the new context's first.
    const GameRun lost = RunGame("lost", " --recreate-context-at 4.5", {5.0f, 9.0f});
    ExpectSameRun(plain, lost, 0.0005, 2);
    const GameRun lostGles = RunGame("lost-gles", " --gles --recreate-context-at 4.5", {5.0f, 9.0f});
    ExpectSameRun(plain, lostGles, 0.002, 6);
}

struct Phone {
    const char* screen;
    const char* safeArea;
    int width, height;
};

class PhoneScreenTest : public ::testing::TestWithParam<Phone> {};

TEST_P(PhoneScreenTest, ThePlayScreenFitsAndTheButtonsAnswerWhereTheyAreDrawn) {
    const Phone& p = GetParam();
    const std::string name = std::string("phone-") + p.screen;
    const GameRun run =
        RunGame(name, std::string(" --screen ") + p.screen + " --safe-area " + p.safeArea, {2.5f, 5.0f});
    ASSERT_EQ(run.exitCode, 0);
    // The script taps the help button and the hand marker where the screen shows them.
    EXPECT_TRUE(Seen(run, "help")) << "the tap on the help button missed it";
    EXPECT_TRUE(Seen(run, "touch_open"));
    EXPECT_TRUE(Seen(run, "limb")) << "the press on the hand marker missed it";
    ASSERT_EQ(run.shots.size(), 2u);
    for (const Image& shot : run.shots) {
        EXPECT_EQ(shot.width, p.width);
        EXPECT_EQ(shot.height, p.height);
    }
    if (const char* keep = std::getenv("CP_PHONE_SHOTS")) {
        fs::create_directories(keep);
        // Before the fight (level label, help button) and during it (markers, drag).
        fs::copy_file(OutDir() / (name + "-0.png"), fs::path(keep) / (name + ".png"),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(OutDir() / (name + "-1.png"), fs::path(keep) / (name + "-fight.png"),
                      fs::copy_options::overwrite_existing);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PhoneScreenTest,
                         ::testing::Values(Phone{"720x1280", "0,48,0,32", 720, 1280},
                                           Phone{"1080x2400", "0,110,0,64", 1080, 2400},
                                           Phone{"1440x3200", "60,150,60,120", 1440, 3200}),
                         [](const ::testing::TestParamInfo<Phone>& param) {
                             return "s" + std::string(param.param.screen);
                         });

}  // namespace
