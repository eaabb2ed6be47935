/*
 * Checks the event stream, which is written as one JSON object per line and also carries the log
 * lines. An event goes to the listener first and to the file afterwards, so whatever the listener
 * logs is written ahead of the event that caused it. Write failures come out at Close, which makes
 * its result the place to learn whether the file is whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Events.h"
#include "support/FreshContext.h"
#include "support/TempDir.h"

namespace {

// A line that is not valid JSON makes parse throw, which fails the calling test.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(EventsTest, WritesEveryEventAndLogLineAndHandsThemToTheListenerFirst) {
    testsupport::FreshContext context;
    testsupport::TempDir tmp;
    const std::string path = tmp.File("events.jsonl");
    ASSERT_TRUE(engine::Events::Open(path));
    std::vector<std::string> heard;
    // Logging in here raises another event and calls the listener again. Only "help" is answered,
    // so the nested "log" event ends the chain.
    engine::Events::SetListener([&](const nlohmann::json& e) {
        heard.push_back(e["event"]);
        // What a driver logs in answer to an event lands before it in the file.
        if (e["event"] == "help") engine::Log("heard help");
    });
    engine::SetLogToStderr(false);
    engine::Events::Emit("help", {{"level", 3}});
    engine::Log("a line");
    engine::SetLogToStderr(true);
    engine::Events::SetListener({});
    engine::Events::Emit("win");
    std::string error;
    EXPECT_TRUE(engine::Events::Close(error)) << error;

    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "log");
    EXPECT_EQ(lines[0]["text"], "heard help");
    EXPECT_EQ(lines[1]["event"], "help");
    EXPECT_EQ(lines[1]["level"], 3);
    EXPECT_EQ(lines[2]["text"], "a line");
    EXPECT_EQ(lines[3]["event"], "win");
    // The listener hears "help" before the log line it causes, the reverse of the file. "win" is
    // missing because the listener was removed before it.
    EXPECT_EQ(heard, (std::vector<std::string>{"help", "log", "log"}));

    engine::Events::Emit("after");
    EXPECT_EQ(ReadLines(path).size(), 4u) << "nothing is written after the close";
}

TEST(EventsTest, AFullDeviceIsReportedAtTheClose) {
    ASSERT_TRUE(std::filesystem::exists("/dev/full")) << "the test writes to /dev/full";
    testsupport::FreshContext context;
    // On Linux this device opens normally but refuses every write for lack of space, so the open
    // succeeds and the loss can only show later.
    ASSERT_TRUE(engine::Events::Open("/dev/full"));
    engine::Events::Emit("help");
    engine::Events::Emit("win");
    std::string error;
    EXPECT_FALSE(engine::Events::Close(error));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    EXPECT_NE(error.find("incomplete"), std::string::npos) << error;
}

TEST(EventsTest, AFileThatCannotBeOpenedIsRefused) {
    testsupport::FreshContext context;
    testsupport::TempDir tmp;
    EXPECT_FALSE(engine::Events::Open(tmp.File("no/such/folder/events.jsonl")));
    std::string error;
    EXPECT_TRUE(engine::Events::Close(error)) << "nothing was written, so nothing was lost";
}

}  // namespace
