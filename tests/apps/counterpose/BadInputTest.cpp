/*
 * Runs the game's binary headless through a shell with bad options, scripts and data folders, and
 * checks its exit code and error text. The fixture writes a set of script files into a temporary
 * folder, RunGame builds the command around that folder and collects the outcome, and the table
 * test compares each outcome with its row. The remaining tests hold the accepted side: numbers in
 * range, the longest data folder path that fits, and a script that ends in time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

struct Outcome {
    int exitCode = -1;
    std::string stderrText;
};

// `counterpose --headless --data-dir T/data ARGS`, where "$T" in ARGS is the temporary folder. A run that
// would hang is cut after a minute (exit 124), which no case expects.
Outcome RunGame(const testsupport::TempDir& tmp, std::string args) {
    // The search restarts from the front after each replacement, so the temporary path must not
    // itself contain "$T".
    for (size_t at; (at = args.find("$T")) != std::string::npos;) args.replace(at, 2, tmp.Path());
    const std::string err = tmp.File("stderr.txt");
    // The arguments reach the shell unescaped, so quotes in a case are shell quotes: ' 5' arrives
    // as one argument with a leading blank and '' as an empty one. A case's own --data-dir comes
    // after this one, and the path length test relies on the later one counting.
    const std::string cmd = "timeout 60 " + std::string(COUNTERPOSE_BIN) + " --headless --data-dir " +
                            tmp.File("data") + " " + args + " >/dev/null 2>" + err;
    Outcome out;
    int status = std::system(cmd.c_str());
    // A shell that did not exit normally has no exit status, so it is reported as -1, which no
    // case expects.
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    // With NUL as the delimiter, getline takes the whole error output, line breaks included.
    std::getline(in, out.stderrText, '\0');
    return out;
}

// The temporary stream closes at the end of the statement, so the text is flushed before the game
// opens the file.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A folder path of `length` bytes under `base`, in parts a file system takes.
std::string PathOfLength(const std::string& base, size_t length) {
    // Each round adds a slash and up to 100 letters. From a base of 50 bytes to a length of 200 it
    // goes to 151, then adds a slash and 48 letters. The loop stops one byte short rather than add
    // a slash with no name after it.
    std::string path = base;
    while (path.size() + 1 < length) path += "/" + std::string(std::min<size_t>(100, length - path.size() - 1), 'd');
    if (path.size() < length) path += 'd';  // one byte short: the last part grows by one
    return path;
}

struct BadCase {
    const char* args;
    int exitCode;      ///< 2: the command line is refused; 1: the run refuses or fails
    const char* says;  ///< in the one error line
};

class BadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(tmp.File("wait_inf.txt"), "wait inf\n");
        WriteFile(tmp.File("wait_hex.txt"), "tap @help\nwait 0x10\n");
        WriteFile(tmp.File("wait_huge.txt"), "wait 1e30\n");
        WriteFile(tmp.File("press_far.txt"), "press 1e9 10\n");
        WriteFile(tmp.File("long_wait.txt"), "tap @help\nwait 1\nwait 5\n");
        // One byte more than the 1048576 that the error message names.
        WriteFile(tmp.File("big.txt"), std::string((1 << 20) + 1, '#'));
        // A folder with a file's name: the path exists but is not a regular file.
        std::filesystem::create_directories(tmp.File("folder.txt"));
    }
    testsupport::TempDir tmp;
};

TEST_F(BadInputTest, EachBadInputGetsOneClearLineAndANonZeroExit) {
    // 1e309 is beyond the largest double, while 1e30 is an ordinary finite one, so refusing it
    // takes a range limit. /dev/zero never ends, so reading it as a script would not finish, and
    // /dev/full fails writes for lack of space, which makes the event file incomplete.
    const BadCase cases[] = {
        {"--seconds nan", 2, "--seconds needs a number"},
        {"--seconds inf", 2, "--seconds needs a number"},
        {"--seconds 1e309", 2, "--seconds needs a number"},
        {"--seconds 1e30", 2, "--seconds needs a number"},
        {"--seconds 0x10", 2, "--seconds needs a number"},
        {"--seconds ' 5'", 2, "--seconds needs a number"},
        {"--seconds '5 '", 2, "--seconds needs a number"},
        {"--seconds -1", 2, "--seconds needs a number"},
        {"--seconds ''", 2, "--seconds needs a number"},
        {"--screenshot-at nan $T/a.png", 2, "--screenshot-at needs a game time"},
        {"--screenshot-at inf $T/a.png", 2, "--screenshot-at needs a game time"},
        {"--screenshot-at 1e30 $T/a.png", 2, "--screenshot-at needs a game time"},
        {"--screenshot-at 0x1 $T/a.png", 2, "--screenshot-at needs a game time"},
        {"--screenshot-at 1 ''", 2, "--screenshot-at needs a file"},
        {"--seed 0x10", 2, "--seed needs a whole number"},
        {"--seed ' 5'", 2, "--seed needs a whole number"},
        {"--autoplay --levels 0x10", 2, "--levels needs a whole number"},
        {"--autoplay --levels 1e3", 2, "--levels needs a whole number"},
        {"--msaa 0x4", 2, "--msaa needs a number"},
        {"--msaa 1000", 2, "--msaa needs a number"},
        {"--window-size 99999x960", 2, "--window-size needs WIDTHxHEIGHT"},
        {"--window-size ' 540x960'", 2, "--window-size needs WIDTHxHEIGHT"},
        {"--ad-fill 0x1", 2, "--ad-fill needs a share from 0 to 1"},
        {"--ad-fill 1.5", 2, "--ad-fill needs a share from 0 to 1"},
        {"--ad-latency ' 5'", 2, "--ad-latency needs seconds from 0 to 600"},
        {"--ad-latency nan", 2, "--ad-latency needs seconds from 0 to 600"},
        {"--server http://127.0.0.1:1/", 2, "--server needs an https:// address"},
        {"--ca-file $T/missing.pem", 2, "--ca-file needs a readable PEM file"},
        {"--level-code 3990", 2, "--level-code 3990 names no attack of the catalogue"},
        {"--data-dir ''", 2, "--data-dir needs a folder"},
        {"--events ''", 2, "--events needs a file"},
        {"--script ''", 2, "--script needs a file"},
        {"--script /dev/zero", 1, "not a regular file"},
        {"--script $T/folder.txt", 1, "not a regular file"},
        {"--script $T/missing.txt", 1, "no such file"},
        {"--script $T/big.txt", 1, "larger than 1048576 bytes"},
        {"--script $T/wait_inf.txt", 1, "line 1: wait needs seconds"},
        {"--script $T/wait_hex.txt", 1, "line 2: wait needs seconds"},
        {"--script $T/wait_huge.txt", 1, "line 1: wait needs seconds"},
        {"--script $T/press_far.txt", 1, "line 1: press needs X Y"},
        {"--script $T/long_wait.txt --seconds 3", 1, "line 3 not yet played"},
        {"--seconds 1 --events /dev/full", 1, "events written to /dev/full are incomplete"},
        {"--autoplay --levels 2 --seconds 1", 1, "autoplay: 0 of the 2 levels asked for were played"},
    };
    for (const BadCase& c : cases) {
        // Names the arguments in a failure message; the checks below are EXPECT, so one bad row
        // does not hide the rest.
        SCOPED_TRACE(c.args);
        const Outcome out = RunGame(tmp, c.args);
        EXPECT_EQ(out.exitCode, c.exitCode) << out.stderrText;
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix.
        EXPECT_EQ(out.stderrText.rfind("counterpose: ", 0), 0u) << out.stderrText;
        // The expected words must stand in the first line. Without a line break find gives npos,
        // and substr then takes the whole text.
        const std::string firstLine = out.stderrText.substr(0, out.stderrText.find('\n'));
        EXPECT_NE(firstLine.find(c.says), std::string::npos) << out.stderrText;
    }
}

TEST_F(BadInputTest, NumbersInRangeStillRun) {
    for (const char* args : {"--seconds 0.5", "--seconds .5", "--seconds 5e-1 --seed 12", "--seconds 0"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(RunGame(tmp, args).exitCode, 0);
    }
}

TEST_F(BadInputTest, ADataFolderTooLongForTheDatabaseIsRefusedUpFront) {
    // SQLite opens a database path of at most 504 bytes: one byte more is refused before anything starts.
    const size_t kLongest = 504 - std::string("/Type.fy").size();
    // "/Type.fy" takes 8 of the 504 bytes, which leaves 496 for the folder.
    const std::string fits = PathOfLength(tmp.File("ok"), kLongest);
    // Asserted because a path of any other length would not test the limit.
    ASSERT_EQ(fits.size(), kLongest);
    EXPECT_EQ(RunGame(tmp, "--seconds 0.2 --data-dir " + fits).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(fits + "/Type.fy")) << "the longest path that fits saves";

    const std::string tooLong = PathOfLength(tmp.File("no"), kLongest + 1);
    ASSERT_EQ(tooLong.size(), kLongest + 1);
    const Outcome out = RunGame(tmp, "--seconds 0.2 --data-dir " + tooLong);
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_NE(out.stderrText.find("the data folder's path is too long"), std::string::npos) << out.stderrText;
    // The refusal has to come before the database file is created.
    EXPECT_FALSE(std::filesystem::exists(tooLong + "/Type.fy"));
}

TEST_F(BadInputTest, AScriptPlayedToItsEndWithinTheSecondsExitsZero) {
    WriteFile(tmp.File("short.txt"), "tap @help\nwait 1\n");
    EXPECT_EQ(RunGame(tmp, "--script $T/short.txt --seconds 3").exitCode, 0) << "done at 1 s, the run plays on to 3 s";
    // If the script's end did not stop the run, the timeout would cut it and the exit code would
    // be 124.
    EXPECT_EQ(RunGame(tmp, "--script $T/short.txt").exitCode, 0) << "without --seconds the script's end ends the run";
}

}  // namespace
