/*
 * Runs the real game binary without a window and checks what it leaves behind: the exit code, the
 * JSON event lines and the KeyDic rows in the SQLite file data/Type.fy. RunGame and Exec meet in a
 * TempDir. A second run on the same folder picks up the database that the first run wrote or the
 * test edited, so the order of runs and edits matters inside a test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace {

struct GameRun {
    int exitCode = -1;
    std::vector<nlohmann::json> events;
    std::vector<nlohmann::json> Of(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (auto& e : events) {
            if (e["event"] == name) out.push_back(e);
        }
        return out;
    }
};

// Waits for the game to end, then reads its event file back. Runs on one TempDir use the same
// events.jsonl, and the tests count level_start per run, so they depend on each run beginning that
// file anew.
GameRun RunGame(const testsupport::TempDir& tmp, const std::string& args) {
    std::string events = tmp.File("events.jsonl");
    std::string cmd = std::string(COUNTERPOSE_BIN) + " --headless --data-dir " + tmp.File("data") + " --events " +
                      events + " " + args + " 2>/dev/null";
    GameRun run;
    int status = std::system(cmd.c_str());
    // A run ended by a signal gives -1, which matches no exit code the tests expect.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a bad line becomes a discarded value, so the check below can show
        // the line's text.
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << line;
        run.events.push_back(j);
    }
    return run;
}

// Returns the columns of the result rows joined without a separator, NULL as nothing. An update
// gives an empty string, and so does a query without rows.
std::string Exec(const std::string& db, const std::string& sql) {
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    std::string out;
    sqlite3_exec(
        h, sql.c_str(),
        [](void* o, int n, char** v, char**) {
            for (int i = 0; i < n; ++i) *static_cast<std::string*>(o) += v[i] ? v[i] : "";
            return 0;
        },
        &out, nullptr);
    sqlite3_close(h);
    return out;
}

}  // namespace

TEST(HeadlessRun, FirstRunStagesTheIntroAndTheNextRunContinues) {
    testsupport::TempDir tmp;
    GameRun first = RunGame(tmp, "--seconds 2 --seed 7");
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_GE(first.events.size(), 2u);
    EXPECT_EQ(first.events[0]["event"], "scene_load");
    for (auto& e : first.events) {
        EXPECT_TRUE(e.contains("t") && e.contains("frame") && e["event"].is_string()) << e.dump();
    }
    auto starts = first.Of("level_start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["code"], -1000);
    EXPECT_EQ(starts[0]["level_index"], -1);

    std::string db = tmp.File("data/Type.fy");
    std::string record = Exec(db, "select ValueA from KeyDic where Key = 'LevelInfo'");
    ASSERT_FALSE(record.empty());
    // Move the player on to level index 5 as won levels would, then start again.
    Exec(db, "update KeyDic set ValueB = '5' where Key = 'LevelInfo'");
    GameRun second = RunGame(tmp, "--seconds 1");
    ASSERT_EQ(second.exitCode, 0);
    auto again = second.Of("level_start");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]["level_index"], 5);
    std::vector<int> codes;
    // Splits the comma list. For "12,7" the first pass takes "12" and moves to 3; the second finds
    // no comma, takes the rest and ends the loop.
    for (size_t at = 0; at < record.size();) {
        size_t comma = record.find(',', at);
        codes.push_back(std::stoi(record.substr(at, comma - at)));
        at = comma == std::string::npos ? record.size() : comma + 1;
    }
    ASSERT_EQ(codes.size(), 96u);
    // Level index 5 must play the sixth code of the stored sequence.
    EXPECT_EQ(again[0]["code"], codes[5]);
    EXPECT_EQ(Exec(db, "select ValueA from KeyDic where Key = 'LevelInfo'"), record) << "same sequence";
}

TEST(HeadlessRun, SameSeedSameSequenceAndLogLinesBecomeEvents) {
    testsupport::TempDir a, b;
    ASSERT_EQ(RunGame(a, "--seconds 0.1 --seed 99").exitCode, 0);
    ASSERT_EQ(RunGame(b, "--seconds 0.1 --seed 99").exitCode, 0);
    const char* q = "select ValueA from KeyDic where Key = 'LevelInfo'";
    EXPECT_EQ(Exec(a.File("data/Type.fy"), q), Exec(b.File("data/Type.fy"), q));

    // A broken record is logged (the log line arrives as a "log" event) and replaced.
    Exec(a.File("data/Type.fy"), "update KeyDic set ValueA = '1,2,x' where Key = 'LevelInfo'");
    GameRun run = RunGame(a, "--seconds 0.1");
    bool logged = false;
    // Position 0 means the log text starts with this phrase.
    for (auto& e : run.Of("log")) logged |= e["text"].get<std::string>().find("LevelInfo record is broken") == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(run.Of("level_start").at(0)["code"], -1000);
}

TEST(HeadlessRun, BadCommandLinesExitWithTwo) {
    testsupport::TempDir tmp;
    // In turn: a missing value, a value that is no number, a negative seed and an unknown option.
    for (const char* args : {"--seconds", "--seconds abc", "--seed -3", "--what"}) {
        EXPECT_EQ(RunGame(tmp, args).exitCode, 2) << args;
    }
}
