/*
 * Checks the log file: lines are on disk as soon as they are logged, one earlier file is kept
 * beside the current one, and a size limit holds for both. Opening the same path again within a
 * run appends, while opening it after Close starts afresh and moves the old file to ".1".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/LogFile.h"
#include "support/FreshContext.h"
#include "support/TempDir.h"

namespace engine {
namespace {

// Called while the log is still open, so it sees only what has already been flushed.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogFileTest : public ::testing::Test {
protected:
    testsupport::FreshContext fresh;  // first: everything below runs in it

    void SetUp() override { SetLogToStderr(false); }
    testsupport::TempDir dir;
};

TEST_F(LogFileTest, WritesEveryLineAndKeepsThePreviousRunAside) {
    const std::string path = dir.File("counterpose.log");
    ASSERT_TRUE(LogFile::Open(path));
    EXPECT_EQ(LogFile::Path(), path);
    Log("first run");
    Log("MoveBone:(1.00, 2.00)");
    EXPECT_EQ(Read(path), "first run\nMoveBone:(1.00, 2.00)\n") << "flushed line by line";

    // Opened again within the run: it goes on.
    ASSERT_TRUE(LogFile::Open(path));
    Log("same run");
    EXPECT_EQ(Read(path), "first run\nMoveBone:(1.00, 2.00)\nsame run\n");

    // The next run starts an empty file; the last one stays beside it.
    LogFile::Close();
    ASSERT_TRUE(LogFile::Open(path));
    Log("second run");
    EXPECT_EQ(Read(path), "second run\n");
    EXPECT_EQ(Read(path + ".1"), "first run\nMoveBone:(1.00, 2.00)\nsame run\n");

    LogFile::Close();
    EXPECT_TRUE(LogFile::Path().empty());
    Log("after close");
    EXPECT_EQ(Read(path), "second run\n");
}

TEST_F(LogFileTest, NeverHoldsMoreThanTwiceItsLimit) {
    const std::string path = dir.File("counterpose.log");
    constexpr std::uintmax_t kMax = 1000;
    ASSERT_TRUE(LogFile::Open(path, kMax));
    // At up to 27 bytes a line this is well over 100,000 bytes, so the 1000-byte file is turned
    // over many times.
    for (int i = 0; i < 5000; ++i) Log("MoveBone:(0.00, 0.00) " + std::to_string(i));
    Log(std::string(5000, 'x'));  // longer than a whole file: cut to fit
    Log("last line");
    namespace fs = std::filesystem;
    EXPECT_LE(fs::file_size(path), kMax);
    EXPECT_LE(fs::file_size(path + ".1"), kMax);
    EXPECT_FALSE(fs::exists(path + ".2"));
    // The long line was cut to 999 characters plus its newline, exactly 1000 bytes. Nothing more
    // fits, so "last line" starts a new file and the full one becomes ".1".
    EXPECT_EQ(Read(path), "last line\n");
    EXPECT_EQ(Read(path + ".1"), std::string(kMax - 1, 'x') + "\n");
}

TEST_F(LogFileTest, AFolderThatDoesNotExistFailsWithoutWriting) {
    EXPECT_FALSE(LogFile::Open(dir.File("missing/counterpose.log")));
    EXPECT_TRUE(LogFile::Path().empty());
    Log("nowhere to go");  // no file, no fault
    // A failed open must not create the folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

}  // namespace
}  // namespace engine
