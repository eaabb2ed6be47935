/*
 * Runs the game binary and checks which text goes to stdout, to stderr, to the log in the data
 * folder and to the event file. RunGame redirects both streams into files beside the data folder
 * and reads them back once the process has ended. The fixed seed makes runs comparable, so several
 * tests compare the output of one run with that of another. The printed level lines are also
 * checked against the events of the same run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/counterpose/LevelReporter.h"
#include "support/TempDir.h"

namespace {

// What the terminal gets from one run of the real binary.
struct Terminal {
    int exitCode = -1;
    std::string out, err;
};

// A file that can't be opened reads as empty text.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty line: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Parses JSON lines for comparison between runs; withLog set to false leaves the log events out.
std::vector<nlohmann::json> Events(const std::string& text, bool withLog = true) {
    std::vector<nlohmann::json> events;
    for (const std::string& line : Lines(text)) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(e.is_discarded()) << "not JSON: " << line;
        // The discarded test has to come first, since a discarded value can't be indexed by key.
        if (e.is_discarded() || (!withLog && e["event"] == "log")) continue;
        // Memory use differs between runs.
        e.erase("rss_kb");
        e.erase("heap_kb");
        events.push_back(e);
    }
    return events;
}

// The data name picks the folder and also the .out and .err files. Reusing a name therefore
// continues on the same folder and overwrites the captured output of the earlier run, so keep what
// you need in a variable first.
Terminal RunGame(const testsupport::TempDir& tmp, const std::string& data, const std::string& args) {
    std::string cmd = std::string(COUNTERPOSE_BIN) + " --headless --seed 3 --data-dir " + tmp.File(data) + " " + args +
                      " > " + tmp.File(data + ".out") + " 2> " + tmp.File(data + ".err");
    Terminal t;
    int status = std::system(cmd.c_str());
    t.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    t.out = Read(tmp.File(data + ".out"));
    t.err = Read(tmp.File(data + ".err"));
    return t;
}

TEST(TerminalOutput, TheLogGoesToTheDataFolderAndToTheTerminalOnlyWhenVerbose) {
    testsupport::TempDir tmp;
    // The bot drags a limb within 8 s: "MoveBone:" lines on every frame of the drag.
    Terminal quiet = RunGame(tmp, "quiet", "--autoplay --seconds 8");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    std::string log = Read(tmp.File("quiet/counterpose.log"));
    EXPECT_NE(log.find("MoveBone:"), std::string::npos);
    EXPECT_EQ(quiet.out.find("MoveBone"), std::string::npos);
    EXPECT_EQ(quiet.err, "");

    Terminal verbose = RunGame(tmp, "verbose", "--autoplay --seconds 8 --verbose");
    ASSERT_EQ(verbose.exitCode, 0);
    // With --verbose, stderr carries the log file's exact text, while stdout stays the same as in
    // the quiet run.
    EXPECT_EQ(verbose.err, Read(tmp.File("verbose/counterpose.log")));
    EXPECT_EQ(verbose.err, log) << "the same run, the same log";
    EXPECT_EQ(verbose.out, quiet.out);

    // The next run on the folder keeps the last log aside and starts its own.
    ASSERT_EQ(RunGame(tmp, "quiet", "--seconds 0.1").exitCode, 0);
    EXPECT_EQ(Read(tmp.File("quiet/counterpose.log.1")), log);
}

TEST(TerminalOutput, AnAutoplayedRunPrintsALinePerLevelAndASummary) {
    testsupport::TempDir tmp;
    Terminal t = RunGame(tmp, "data", "--autoplay --levels 3 --events " + tmp.File("events.jsonl"));
    ASSERT_EQ(t.exitCode, 0) << t.err;
    std::vector<std::string> lines = Lines(t.out);
    // Three level lines and the summary.
    ASSERT_EQ(lines.size(), 4u) << t.out;

    // Each line against the events of its level.
    std::vector<nlohmann::json> events = Events(Read(tmp.File("events.jsonl")), false);
    // For "level 2  A8_3 (type 8)  skipped after 9 attempts  19.0 s" the groups are 2, A8_3, type
    // 8, 8, skipped, 9 and 19.0. Group 4 stays unset for the intro.
    const std::regex levelLine(
        R"(level (\d+)  (\S+) \((intro|type (\d+))\)  (won by counter|skipped) after (\d+) attempts?  (\d+\.\d) s)");
    // Moves forward through the events across the loop, so each printed line is paired with the
    // next level_start.
    size_t at = 0;
    int won = 0, skipped = 0;
    for (size_t i = 0; i < 3; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, levelLine)) << lines[i];
        while (at < events.size() && events[at]["event"] != "level_start") ++at;
        ASSERT_LT(at, events.size());
        const nlohmann::json& start = events[at];
        // The intro has index -1 and prints as level 1, hence the 2.
        EXPECT_EQ(std::stoi(m[1]), start["level_index"].get<int>() + 2) << lines[i];
        const int type = start["attack_type"];
        EXPECT_EQ(m[2], app::LevelReporter::CatalogueName(type, start["action_id"])) << lines[i];
        // The intro has no type number, and std::stoi would throw on the empty group 4.
        if (type < 0)
            EXPECT_EQ(m[3], "intro");
        else
            EXPECT_EQ(std::stoi(m[4]), type);
        // The level ends with a win or a skip, which carries the attempts.
        size_t end = at + 1;
        while (end < events.size() && events[end]["event"] != "win" && events[end]["event"] != "skip") ++end;
        ASSERT_LT(end, events.size());
        const bool win = events[end]["event"] == "win";
        EXPECT_EQ(m[5], win ? "won by counter" : "skipped");
        (win ? won : skipped) += 1;
        EXPECT_EQ(std::stoi(m[6]), events[end]["attempts"].get<int>());
        // The printed time has one decimal, so it can be 0.05 off; the extra 0.001 allows for
        // floating-point error.
        EXPECT_NEAR(std::stod(m[7]), events[end]["t"].get<double>() - start["t"].get<double>(), 0.051);
        at = end;
    }
    // The closing bracket directly after "skipped" also demands that the summary reports no
    // unfinished level.
    EXPECT_TRUE(
        std::regex_match(lines[3], std::regex("3 levels played \\(" + std::to_string(won) + " won, " +
                                              std::to_string(skipped) + " skipped\\) in \\d+\\.\\d s of game time")))
        << lines[3];
    EXPECT_EQ(t.err, "");
}

TEST(TerminalOutput, EventsOnStdoutStayEveryEventAsJsonLines) {
    testsupport::TempDir tmp;
    // The two runs share the seed and options but not the data folder, so neither continues the
    // other's progress.
    Terminal file = RunGame(tmp, "a", "--autoplay --seconds 8 --events " + tmp.File("events.jsonl"));
    Terminal piped = RunGame(tmp, "b", "--autoplay --seconds 8 --events -");
    ASSERT_EQ(file.exitCode, 0);
    ASSERT_EQ(piped.exitCode, 0);
    // Nothing but the events on stdout, log lines included, the same as in a file.
    std::vector<nlohmann::json> out = Events(piped.out);
    EXPECT_EQ(out, Events(Read(tmp.File("events.jsonl"))));
    size_t logs = 0;
    // Each comparison adds 1 or 0. The count proves that log events are in the stream, which two
    // equal lists alone would not show.
    for (const auto& e : out) logs += e["event"] == "log";
    EXPECT_GT(logs, 10u);
    // The person's lines move to stderr.
    EXPECT_EQ(piped.err, file.out);
    // Without this, two empty texts would pass the comparison above.
    EXPECT_NE(piped.err.find(" played ("), std::string::npos) << piped.err;
}

}  // namespace
