#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/TempDir.h"
#include "apps/counterpose/HeadlessRunner.h"
#include "apps/counterpose/Options.h"
#include "engine/core/Log.h"

namespace {

// `counterpose --headless --seed N --data-dir DIR --script FILE --events FILE`, run in-process.
std::vector<nlohmann::json> RunCommandLine(const std::string& script, int& exitCode) {
    testsupport::TempDir dir;
    std::string error;
    auto options =
        app::ParseOptions({"--headless", "--seed", "7", "--data-dir", dir.Path(), "--script",
                           std::string(SCENARIO_SCRIPTS) + "/" + script, "--events", dir.File("events.jsonl")},
                          error);
    EXPECT_TRUE(options) << error;
    if (!options) return {};
    engine::SetLogToStderr(false);
    exitCode = app::RunHeadless(*options);
    engine::SetLogToStderr(true);
    std::vector<nlohmann::json> events;
    std::ifstream in(dir.File("events.jsonl"));
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_discarded() && e["event"] != "log") events.push_back(e);
    }
    return events;
}

// The road of the fight: every event but what is heard and felt ("sound", "impact").
std::vector<std::string> Names(const std::vector<nlohmann::json>& events) {
    std::vector<std::string> out;
    for (auto& e : events) {
        // Sounds, impacts and the ad client's traffic run beside the level's own steps.
        if (e["event"] != "sound" && e["event"] != "impact" && e["event"] != "ad") out.push_back(e["event"]);
    }
    return out;
}

nlohmann::json Last(const std::vector<nlohmann::json>& events, const std::string& name) {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if ((*it)["event"] == name) return *it;
    }
    return {};
}

TEST(CommandLineScenario, ABlockScriptRunsToItsEndTheSameWayEveryTime) {
    int exitCode = -1;
    auto first = RunCommandLine("block.txt", exitCode);
    ASSERT_EQ(exitCode, 0);
    ASSERT_GE(first.size(), 3u) << "the run played no fight";
    EXPECT_EQ(Names(first),
              (std::vector<std::string>{"scene_load", "level_start", "help", "touch_open", "limb", "attack_resolved"}));
    EXPECT_EQ(Last(first, "attack_resolved").value("outcome", ""), "block");
    EXPECT_EQ(Last(first, "impact").value("kind", ""), "block");
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const nlohmann::json& e) {
        return e["event"] == "ad" && e["kind"] == "banner" && e["what"] == "loaded";
    })) << "the play screen shows its banner";
    // Same seed, same fresh data: the same events at the same frames (memory use aside).
    auto second = RunCommandLine("block.txt", exitCode);
    ASSERT_EQ(exitCode, 0);
    for (auto* run : {&first, &second}) {
        for (auto& e : *run) {
            e.erase("rss_kb");
            e.erase("heap_kb");
        }
    }
    EXPECT_EQ(first, second);
}

TEST(CommandLineScenario, AScriptWaitingForAnEventThatNeverComesFails) {
    int exitCode = -1;
    // The help button is never pressed, so the touch never opens: the run stops after the wait limit.
    RunCommandLine("never_opens.txt", exitCode);
    EXPECT_EQ(exitCode, 1);
}

}  // namespace
