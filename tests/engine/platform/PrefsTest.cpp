#include <gtest/gtest.h>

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
    EXPECT_EQ(Prefs::GetString("CheckShowFullADTimes", "none"), "none") << "types are kept apart";
    Prefs::DeleteKey("Text");
    Prefs::Reload();
    EXPECT_FALSE(Prefs::HasKey("Text"));
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"prefs.json"})) << "no temporary file is left";
}

TEST(Prefs, UnreadableFileIsMovedAsideAndDefaultsFollow) {
    testsupport::TempDir dir;
    Device::SetDataFolder(dir.Path());
    for (const char* broken : {"{not json", "[1,2]", "{\"int\":{\"a\":\"x\"}}", ""}) {
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        std::ofstream(dir.File("prefs.json")) << broken;
        Prefs::Reload();
        std::vector<std::string> lines;
        int sink = AddLogSink([&](std::string_view t) { lines.emplace_back(t); });
        SetLogToStderr(false);
        EXPECT_EQ(Prefs::GetInt("a", 5), 5) << broken;
        SetLogToStderr(true);
        RemoveLogSink(sink);
        ASSERT_EQ(lines.size(), 1u) << broken;
        EXPECT_NE(lines[0].find("could not be read"), std::string::npos);
        auto files = FilesIn(dir.Path());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].rfind("prefs.json.broken-", 0), 0u) << "kept for inspection, not deleted";
        Prefs::SetInt("a", 1);
        Prefs::Reload();
        EXPECT_EQ(Prefs::GetInt("a"), 1);
    }
}

TEST(AtomicFile, ReplacesWholeOrNotAtAll) {
    testsupport::TempDir dir;
    std::string path = dir.File("f");
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    // A crash between writing the temporary and renaming leaves the old file readable.
    std::ofstream(path + ".tmp") << "half-writ";
    EXPECT_EQ(ReadWholeFile(path).Value(), "old");
    ASSERT_TRUE(WriteFileAtomic(path, "new"));
    EXPECT_EQ(ReadWholeFile(path).Value(), "new");
    EXPECT_FALSE(FileExists(path + ".tmp"));
    EXPECT_FALSE(WriteFileAtomic(dir.File("missing/dir/f"), "x"));
    EXPECT_FALSE(ReadWholeFile(dir.File("nothing")));
}
