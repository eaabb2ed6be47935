/*
 * Checks two kinds of replay. The round-trip tests run the whole game headless inside the test
 * process, let it write a replay file, play that file back and compare the two event logs entry by
 * entry; altered files must be refused. The scene tests use the scenario fixture to look at the
 * replay of a counter shown within a level: its poses, its speed and its timing against the win.
 * In those, a callback notes the fighters' poses on the way, because the frames replayed start
 * before the counter and must be known by the time it lands.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/TempDir.h"
#include "ScenarioFixture.h"
#include "apps/counterpose/HeadlessRunner.h"
#include "apps/counterpose/Options.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "fighters/Role.h"
#include "replay/CounterReplay.h"
#include "replay/ReplayFile.h"

namespace {
namespace fs = std::filesystem;

// Every event of a run but what differs between two runs of the same input: log lines and memory figures.
std::vector<nlohmann::json> ReadEvents(const std::string& path) {
    // A file that cannot be opened yields an empty list rather than an error, so callers have to
    // check that something was read.
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a line that is not valid JSON comes back as discarded and is
        // skipped.
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded() || e["event"] == "log") continue;
        // Erasing a key that an event does not have does nothing, so no check is needed.
        e.erase("heap_kb");
        e.erase("rss_kb");
        events.push_back(e);
    }
    return events;
}

// `counterpose --headless ARGS --events FILE`, in-process; the exit code.
int RunCounterpose(std::vector<std::string> args, const std::string& events) {
    args.insert(args.begin(), "--headless");
    args.insert(args.end(), {"--events", events});
    std::string error;
    auto options = app::ParseOptions(args, error);
    EXPECT_TRUE(options) << error;
    // EXPECT_TRUE does not leave the function, and ASSERT_TRUE cannot be used in one that returns
    // a value. Hence the explicit return, with a code that matches neither 0 nor 1 expected by the
    // tests.
    if (!options) return -1;
    // Log output is silenced only for the run. The refusal messages that a test below captures
    // from stderr must therefore get there without the log.
    engine::SetLogToStderr(false);
    const int code = app::RunHeadless(*options);
    engine::SetLogToStderr(true);
    return code;
}

std::vector<std::string> Replays(const std::string& dataDir) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code overload, a replay folder that does not exist gives an empty list
    // instead of an exception. The order of the entries is unspecified, so a caller that cares
    // must sort.
    for (const auto& e : fs::directory_iterator(replay::ReplayFolder(dataDir), ec)) out.push_back(e.path().string());
    return out;
}

struct RecordedRun {
    const char* name;
    std::vector<std::string> args;
};

TEST(ReplayRoundTrip, APlayedBackRunGivesTheRecordedEvents) {
    // Three sources of input: a pointer script, the autoplay over two levels, and the autoplay on
    // one chosen attack.
    const RecordedRun runs[] = {
        {"scripted level", {"--seed", "7", "--script", std::string(SCENARIO_SCRIPTS) + "/hit_twice.txt"}},
        {"autoplayed sequence", {"--seed", "11", "--autoplay", "--levels", "2"}},
        {"staged level", {"--seed", "5", "--level-code", "8033", "--autoplay", "--levels", "1"}},
    };
    for (const RecordedRun& run : runs) {
        SCOPED_TRACE(run.name);
        // A new folder for each run, so the count of replay files starts from zero and no saved
        // progress carries over.
        testsupport::TempDir dir;
        std::vector<std::string> args = run.args;
        args.insert(args.end(), {"--data-dir", dir.Path()});
        ASSERT_EQ(RunCounterpose(args, dir.File("recorded.jsonl")), 0);
        const auto files = Replays(dir.Path());
        ASSERT_EQ(files.size(), 1u) << "every run leaves its replay in the data folder";
        EXPECT_LT(fs::file_size(files[0]), 16u * 1024u) << "a few kB per level";
        auto data = replay::LoadReplay(files[0]);
        ASSERT_TRUE(data) << data.Error();
        const auto recorded = ReadEvents(dir.File("recorded.jsonl"));
        // Guards the comparison below, which would also succeed on two empty logs.
        ASSERT_GT(recorded.size(), 5u);
        std::vector<int> started;
        for (const auto& e : recorded) {
            if (e["event"] == "level_start") started.push_back(e["code"].get<int>());
        }
        EXPECT_EQ(data.Value().levelCodes, started);

        // Neither seed, script nor autoplay is passed: all that shaped the run has to come from
        // the file.
        ASSERT_EQ(RunCounterpose({"--replay", files[0]}, dir.File("replayed.jsonl")), 0);
        const auto replayed = ReadEvents(dir.File("replayed.jsonl"));
        ASSERT_EQ(replayed.size(), recorded.size());
        // Stops at the first difference, since later events usually differ only as a consequence.
        // The size check above keeps the index in range.
        for (size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(replayed[i], recorded[i]) << "event " << i;
        EXPECT_EQ(Replays(dir.Path()).size(), 1u) << "a playback is not recorded again";
    }
}

TEST(ReplayRoundTrip, ARunOnSavedProgressReplaysFromTheSaveItFound) {
    testsupport::TempDir dir;
    // The first run plays the introductory level; the second starts on the saved progress.
    ASSERT_EQ(
        RunCounterpose({"--seed", "3", "--autoplay", "--levels", "1", "--data-dir", dir.Path()}, dir.File("a.jsonl")),
        0);
    // The same data folder as the first run but another seed, so this run begins on the progress
    // left there.
    ASSERT_EQ(
        RunCounterpose({"--seed", "4", "--autoplay", "--levels", "1", "--data-dir", dir.Path()}, dir.File("b.jsonl")),
        0);
    auto files = Replays(dir.Path());
    ASSERT_EQ(files.size(), 2u);
    // Puts the listing in name order; the test relies on that being the order of recording, which
    // makes files[1] the second run.
    std::sort(files.begin(), files.end());
    auto second = replay::LoadReplay(files[1]);
    ASSERT_TRUE(second) << second.Error();
    EXPECT_FALSE(second.Value().startDatabase.empty()) << "the save it started from travels with it";
    ASSERT_EQ(RunCounterpose({"--replay", files[1]}, dir.File("b2.jsonl")), 0);
    // By now the folder holds later progress than the second run began with, so equal logs show
    // that the save inside the replay was used.
    EXPECT_EQ(ReadEvents(dir.File("b2.jsonl")), ReadEvents(dir.File("b.jsonl")));
}

TEST(ReplayRoundTrip, ADamagedOrForeignReplayIsRefusedWithAClearMessage) {
    testsupport::TempDir dir;
    // A genuine recording is made first, and both bad files are derived from it.
    ASSERT_EQ(RunCounterpose(
                  {"--seed", "7", "--script", std::string(SCENARIO_SCRIPTS) + "/block.txt", "--data-dir", dir.Path()},
                  dir.File("recorded.jsonl")),
              0);
    const auto files = Replays(dir.Path());
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files[0]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    nlohmann::json foreign = nlohmann::json::parse(text);
    // Only the build field changes and the file stays valid JSON, so the build is the one reason
    // to refuse it.
    foreign["build"] = "9.9-somewhere-else";
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the playback opens it.
    std::ofstream(dir.File("foreign.cpreplay")) << foreign.dump();
    // Drops the last 40 characters, so the document breaks off before its end.
    std::ofstream(dir.File("cut.cpreplay")) << text.substr(0, text.size() - 40);

    for (const char* name : {"foreign.cpreplay", "cut.cpreplay"}) {
        testing::internal::CaptureStderr();
        const int code = RunCounterpose({"--replay", dir.File(name)}, dir.File("none.jsonl"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1) << name;
        const char* expected = std::string(name) == "foreign.cpreplay" ? "another build" : "damaged replay file";
        EXPECT_NE(said.find(expected), std::string::npos) << name << ": " << said;
    }
    std::string error;
    // The replay itself is the unaltered one, so the refusal is down to combining it with
    // autoplay, and it comes while parsing the options, before anything runs.
    EXPECT_FALSE(app::ParseOptions({"--replay", files[0], "--autoplay"}, error));
    EXPECT_NE(error.find("--replay"), std::string::npos) << error;
}

// --- the counter seen again, in the play scene ---------------------------------------------------------

class CounterReplayScene : public scenario::ScenarioFixture {
protected:
    // Looks the object up anew on each call, because changing level replaces it. Gives null when
    // the object or its component is absent.
    CounterReplay* Replay() {
        engine::GameObject* go = Scene().Find("CounterReplay");
        return go ? go->GetComponent<CounterReplay>() : nullptr;
    }
};

TEST_F(CounterReplayScene, TheCounterPlaysAgainFromTheRecordedPosesWithoutDelayingTheWin) {
    REQUIRE_FIGHT();
    ASSERT_NE(Replay(), nullptr) << "the play scene carries the counter replay";
    // What the bodies' pose records held after every frame, by frame number.
    std::map<std::int64_t, std::array<std::vector<std::pair<engine::HumanoidBone, PosAndRotate>>, 2>> seen;
    auto note = [&] {
        RoleControl* c = Control();
        // Returns before the map is touched, so a frame without both fighters leaves no entry.
        if (!c || !c->roleDefenseShow || !c->roleAttackShow) return;
        auto& f = seen[engine::Time::FrameCount()];
        // Slot 0 is the defender and slot 1 the attacker, the order in which the replay's own
        // frames are compared below.
        f[0].assign(c->roleDefenseShow->lastBonesPosRotate.begin(), c->roleDefenseShow->lastBonesPosRotate.end());
        f[1].assign(c->roleAttackShow->lastBonesPosRotate.begin(), c->roleAttackShow->lastBonesPosRotate.end());
    };
    std::string error;
    // Poses are noted from the first run on, not from the counter, since the replayed window
    // reaches back before it.
    ASSERT_TRUE(RunText("tap @help\n", error, note)) << error;
    for (int attempt = 0; attempt < 3 && !Control()->inDeath; ++attempt)
        ASSERT_TRUE(RunCounterDrag(error, note)) << error;
    ASSERT_TRUE(Control()->inDeath) << "no counter on the introductory attack";
    EXPECT_FALSE(Replay()->Playing()) << "nothing plays before the knock-down";

    double playingFrom = -1, nextShownAt = -1;
    std::vector<size_t> shown;
    // The wait covers the next button, due 1 s after the win, and leaves the replay still running
    // for the checks that follow.
    ASSERT_TRUE(RunText("wait-for win\nwait 1.5\n", error, [&] {
        note();
        CounterReplay* r = Replay();
        if (r && r->Playing()) {
            if (playingFrom < 0) playingFrom = engine::Time::GameTimeExact();
            shown.push_back(r->ShownIndex());
        }
        if (nextShownAt < 0 && View().Shown("next")) nextShownAt = engine::Time::GameTimeExact();
    })) << error;

    CounterReplay* r = Replay();
    ASSERT_TRUE(r->Playing());
    ASSERT_FALSE(r->Window().empty());
    const auto& window = r->Window();
    EXPECT_LE(window.back().time - window.front().time, CounterReplay::kWindowSeconds);
    // First to last frame may fall short of the full window by at most 0.05 s, three frames at 60
    // per second.
    EXPECT_GE(window.back().time - window.front().time, CounterReplay::kWindowSeconds - 0.05);
    EXPECT_GE(playingFrom - r->KnockDownTime(), 0.0);
    EXPECT_LE(playingFrom - r->KnockDownTime(), 0.5) << "it starts within half a second of the knock-down";
    // The last impact is taken, because failed attempts before the counter may have logged impacts
    // of their own.
    const double counterAt = TimeOf("impact", Of("impact").size() - 1);
    // CounterOffset counts from the first frame of the window, so adding that frame's time gives
    // game time again.
    EXPECT_NEAR(window.front().time + r->CounterOffset(), counterAt, 1e-3) << "the counter lies in the window";

    // The poses it shows are exactly the recorded ones.
    for (const ReplayPoseFrame& f : window) {
        auto it = seen.find(f.frame);
        ASSERT_NE(it, seen.end()) << "frame " << f.frame;
        for (size_t b = 0; b < 2; ++b) {
            // The sizes are asserted first, so the loop below can index both lists with the same
            // i.
            ASSERT_EQ(f.bones[b].size(), it->second[b].size());
            ASSERT_GE(f.bones[b].size(), 16u);
            for (size_t i = 0; i < f.bones[b].size(); ++i) {
                EXPECT_EQ(f.bones[b][i].first, it->second[b][i].first);
                // Compared without a tolerance: the replay has to show the stored values, not
                // poses worked out again.
                EXPECT_EQ(f.bones[b][i].second.Pos, it->second[b][i].second.Pos) << "frame " << f.frame;
                EXPECT_EQ(f.bones[b][i].second.Rotate, it->second[b][i].second.Rotate) << "frame " << f.frame;
            }
        }
    }
    // Quarter speed: each recorded frame shows for four frames, from the first on.
    ASSERT_GT(shown.size(), 40u);
    // Integer division gives the steps: playback frames 0 to 3 show index 0, frames 4 to 7 show
    // index 1, and frame 39 shows index 9.
    for (size_t k = 0; k < 40; ++k) EXPECT_EQ(shown[k], k / 4) << "playback frame " << k;
    std::vector<engine::ShapeSnapshot> shapes;
    r->ShapesAt(r->ShownIndex(), shapes);
    EXPECT_GT(shapes.size(), 30u) << "the figures and the stage are drawn";

    // The win flow keeps its times with the replay running.
    ASSERT_EQ(Of("win").size(), 1u);
    EXPECT_NEAR(nextShownAt - TimeOf("win"), 1.0, 0.05) << "the next button shows one second after the win";
    EXPECT_NEAR(TimeOf("win") - counterAt, 0.8, 0.05) << "the win shows 0.8 s after the counter";

    // Next ends it: the level leaves and the replay with it.
    engine::Ref<CounterReplay> held(r);
    ASSERT_TRUE(RunText("tap @next\nwait-for level_start\nwait 0.1\n", error)) << error;
    EXPECT_FALSE(held) << "the replay ends when the player leaves the level";
    // The new level brings a replay object of its own, which is idle.
    ASSERT_NE(Replay(), nullptr);
    EXPECT_FALSE(Replay()->Playing());
}

TEST_F(CounterReplayScene, AnAttackThatIsNotCounteredReplaysNothing) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunScript("block.txt", error)) << error;
    // Two seconds is well beyond the half second within which a replay starts after a knock-down,
    // so a wrongly started one would show.
    ASSERT_TRUE(RunText("wait 2\n", error)) << error;
    ASSERT_NE(Replay(), nullptr);
    EXPECT_FALSE(Replay()->Playing());
    EXPECT_TRUE(Replay()->Window().empty());
}

}  // namespace
