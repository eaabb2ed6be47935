/*
 * Checks saved preferences and the file helpers for replacing, tidying and moving files. Each
 * change to a preference is written to prefs.json at once, and Reload drops what is held in
 * memory, so a value read after it must have come from disk. Damage is handled at two levels: a
 * file that cannot be read is moved aside whole, while a single number out of range only loses
 * itself. The last tests cover atomic replacement, leftover temporaries and moving a database with
 * its journal.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Directory order is unspecified, so the names are sorted to make them comparable.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(Prefs, WriteThroughOnEveryChangeAndReadBackAfterRestart) {
    testsupport::TempDir dir;
    Device::SetDataFolder(dir.Path());
    EXPECT_FALSE(Prefs::HasKey("PhoneVibration"));
    EXPECT_EQ(Prefs::GetString("PhoneVibration"), "");
    EXPECT_EQ(Prefs::GetInt("CheckShowFullADTimes", 7), 7);
    Prefs::SetString("PhoneVibration", "OFF");
    Prefs::SetInt("CheckShowFullADTimes", 3);
    Prefs::SetString("Text", "quotes \" and ünïcode 视频");

    Prefs::Reload();  // as a new run of the app would
    EXPECT_EQ(Prefs::GetString("PhoneVibration"), "OFF");
    EXPECT_EQ(Prefs::GetInt("CheckShowFullADTimes"), 3);
    EXPECT_EQ(Prefs::GetString("Text"), "quotes \" and ünïcode 视频");
    // The key holds an int, so asking for a string finds nothing and gives the default.
    EXPECT_EQ(Prefs::GetString("CheckShowFullADTimes", "none"), "none") << "types are kept apart";
    Prefs::DeleteKey("Text");
    Prefs::Reload();
    EXPECT_FALSE(Prefs::HasKey("Text"));
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"prefs.json"})) << "no temporary file is left";
}

TEST(Prefs, UnreadableFileIsMovedAsideAndDefaultsFollow) {
    testsupport::TempDir dir;
    Device::SetDataFolder(dir.Path());
    // The damage sits at different depths: broken syntax, a list where an object belongs, and text
    // where an integer belongs.
    for (const char* broken : {"{not json", "[1,2]", "{\"int\":{\"a\":\"x\"}}", ""}) {
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        std::ofstream(dir.File("prefs.json")) << broken;
        Prefs::Reload();
        std::vector<std::string> lines;
        // The file is read on the first get, not in Reload, so a sink added here still catches the
        // message. It refers to a vector local to this pass and has to be removed before the pass
        // ends.
        int sink = AddLogSink([&](std::string_view t) { lines.emplace_back(t); });
        SetLogToStderr(false);
        EXPECT_EQ(Prefs::GetInt("a", 5), 5) << broken;
        SetLogToStderr(true);
        RemoveLogSink(sink);
        ASSERT_EQ(lines.size(), 1u) << broken;
        EXPECT_NE(lines[0].find("could not be read"), std::string::npos);
        auto files = FilesIn(dir.Path());
        ASSERT_EQ(files.size(), 1u);
        // rfind with position 0 tests for a prefix; the rest of the name varies.
        EXPECT_EQ(files[0].rfind("prefs.json.broken-", 0), 0u) << "kept for inspection, not deleted";
        // Saving has to work again after the move, starting a new prefs.json.
        Prefs::SetInt("a", 1);
        Prefs::Reload();
        EXPECT_EQ(Prefs::GetInt("a"), 1);
    }
}

TEST(Prefs, AnIntegerOutside32BitsIsBrokenAndFallsBackToItsDefault) {
    testsupport::TempDir dir;
    Device::SetDataFolder(dir.Path());
    struct Case {
        const char* text;
        bool kept;
    };
    // The cases sit on both sides of each 32-bit limit, such as 2147483647 and 2147483648. The
    // largest unsigned 64-bit number is there because a cast to signed would turn it into -1,
    // which looks in range.
    for (Case c : {Case{"99999999999", false}, Case{"-99999999999", false}, Case{"2147483648", false},
                   Case{"-2147483649", false}, Case{"18446744073709551615", false}, Case{"2147483647", true},
                   Case{"-2147483648", true}}) {
        // The temporary stream is closed at the end of the statement, so the whole text is on disk
        // before the reload.
        std::ofstream(dir.File("prefs.json"), std::ios::trunc)
            << "{\"int\":{\"big\":" << c.text << ",\"good\":3},\"string\":{\"s\":\"t\"}}";
        Prefs::Reload();
        std::vector<std::string> lines;
        int sink = AddLogSink([&](std::string_view t) { lines.emplace_back(t); });
        SetLogToStderr(false);
        const int value = Prefs::GetInt("big", 7);
        SetLogToStderr(true);
        RemoveLogSink(sink);
        EXPECT_EQ(value, c.kept ? std::stoi(c.text) : 7) << c.text;
        // A rejected number is reported once; one that is kept causes no message.
        EXPECT_EQ(lines.size(), c.kept ? 0u : 1u) << c.text;
        if (!c.kept && !lines.empty()) {
            EXPECT_NE(lines[0].find("outside 32 bits"), std::string::npos);
        }
        EXPECT_EQ(Prefs::GetInt("good"), 3) << "the other values stay";
        EXPECT_EQ(Prefs::GetString("s"), "t");
        EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"prefs.json"})) << "the file is not moved aside";
    }
}

TEST(AtomicFile, ReplacesWholeOrNotAtAll) {
    testsupport::TempDir dir;
    std::string path = dir.File("f");
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    // A crash between writing the temporary and renaming leaves the old file readable.
    const std::string stale = TempNameFor(path);
    std::ofstream(stale) << "half-writ";
    EXPECT_EQ(ReadWholeFile(path).Value(), "old");
    ASSERT_TRUE(WriteFileAtomic(path, "new"));
    EXPECT_EQ(ReadWholeFile(path).Value(), "new");
    // Cutting the folder and its slash off the stale path leaves the bare name. That file is still
    // there, so the second write neither reused nor removed it.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"f", stale.substr(dir.Path().size() + 1)}))
        << "the new write used a temporary of its own and left none";
    // The parent folder is not created for the caller; the write fails.
    EXPECT_FALSE(WriteFileAtomic(dir.File("missing/dir/f"), "x"));
    EXPECT_FALSE(ReadWholeFile(dir.File("nothing")));
}

TEST(AtomicFile, TemporariesAreUniqueAndOnlyTheirsAreTidied) {
    testsupport::TempDir dir;
    const std::string path = dir.File("prefs.json");
    const std::string a = TempNameFor(path), b = TempNameFor(path);
    EXPECT_NE(a, b);
    // The process id keeps two processes from choosing the same temporary name, and the part after
    // it keeps calls within one process apart.
    EXPECT_EQ(a.rfind(path + ".tmp-" + std::to_string(::getpid()) + "-", 0), 0u) << a;
    for (const std::string& name :
         {a, b, path, path + ".tmp", path + ".tmp-x-1", path + ".broken-5", dir.File("n.tmp-1-")})
        std::ofstream(name) << "x";
    // Only a and b match the full pattern of ".tmp-", a process id and a further number. The near
    // misses lack the numbers, have a letter where the id belongs, or stop after the last hyphen,
    // and must survive.
    EXPECT_EQ(RemoveStaleTemps(dir.Path()), 2);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"n.tmp-1-", "prefs.json", "prefs.json.broken-5",
                                                             "prefs.json.tmp", "prefs.json.tmp-x-1"}));
}

TEST(AtomicFile, MoveAsideTakesTheDatabaseJournalAlong) {
    testsupport::TempDir dir;
    const std::string path = dir.File("Type.fy");
    std::ofstream(path) << "db";
    std::ofstream(path + "-journal") << "journal";
    // The journal is found by the database's name plus "-journal", so it has to move to the
    // matching new name for the pair to stay usable.
    const std::string aside = MoveAside(path);
    ASSERT_FALSE(aside.empty());
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(FileExists(path + "-journal")) << "a fresh file must not replay the old journal";
    EXPECT_EQ(ReadWholeFile(aside).Value(), "db");
    EXPECT_EQ(ReadWholeFile(aside + "-journal").Value(), "journal");
}
