// The shipped plug-in's ShareClip, run against the android stand-ins: a saved clip goes to the share
// sheet as a content:// address of the app's clip provider, readable by the app picked; anything else
// is refused with a log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestJvm.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAuthority = "io.ketu.counterpose.clips";
constexpr int kGrantRead = 0x00000001;  // Intent.FLAG_GRANT_READ_URI_PERMISSION
constexpr int kNewTask = 0x10000000;    // Intent.FLAG_ACTIVITY_NEW_TASK

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

/// An app's data folder with a saved clip, and files beside the clips folder that must not go out.
class ShareClipTest : public ::testing::Test {
protected:
    ShareClipTest() : files(dir.File("files")), clips(files + "/clips") {
        fs::create_directories(clips);
        Touch(clips + "/counter-1.mp4");
        Touch(clips + "/notes.txt");
        Touch(files + "/Type.fy");
        Touch(files + "/outside.mp4");
        fs::create_directories(clips + "/old");
        Touch(clips + "/old/counter-0.mp4");
        fs::create_symlink(files + "/outside.mp4", clips + "/link.mp4");
    }
    static void Touch(const std::string& path) { std::ofstream(path) << "clip"; }
    std::vector<std::string> Share(const std::string& clip) {
        return testjvm::RunShippedProbe("ShareClipProbe", "share", {files, clip});
    }

    testsupport::TempDir dir;
    std::string files;
    std::string clips;
};

TEST_F(ShareClipTest, ASavedClipGoesToTheChooserAsAContentAddressTheTargetMayRead) {
    const std::string clip = clips + "/counter-1.mp4";
    const std::string canonical = fs::canonical(clip).string();
    std::vector<std::string> lines = Share(clip);
    SCOPED_TRACE(Joined(lines));
    const std::string uri = std::string("content://") + kAuthority + canonical;
    EXPECT_TRUE(Has(lines, "result=1"));
    EXPECT_TRUE(Has(lines, "chooser android.intent.action.CHOOSER flags=" + std::to_string(kNewTask)));
    EXPECT_TRUE(Has(lines, "target android.intent.action.SEND type=video/mp4 flags=" + std::to_string(kGrantRead)));
    EXPECT_TRUE(Has(lines, "stream " + uri));
    // The chooser hands the grant on through the ClipData.
    EXPECT_TRUE(Has(lines, "clip " + uri));
    for (const std::string& l : lines) EXPECT_EQ(l.find("file://"), std::string::npos) << l;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("log ", 0) == 0; }),
              0);
}

TEST_F(ShareClipTest, APathOutsideTheClipsFolderIsRefusedWithALogLine) {
    const struct {
        std::string clip;
        std::string logged;
    } cases[] = {
        {files + "/outside.mp4", "is not an MP4 in"},
        {files + "/Type.fy", "is not an MP4 in"},
        {clips + "/../outside.mp4", "is not an MP4 in"},
        {clips + "/../Type.fy", "is not an MP4 in"},
        {clips + "/link.mp4", "is not an MP4 in"},  // a link leading out of the folder
        {clips + "/old/counter-0.mp4", "is not an MP4 in"},
        {clips + "/notes.txt", "is not an MP4 in"},
        {clips, "is not an MP4 in"},
        {"/etc/passwd", "is not an MP4 in"},
        {clips + "/missing.mp4", "no such file"},
        {"clips/counter-1.mp4", "not a file path"},
        {"file://" + clips + "/counter-1.mp4", "not a file path"},
        {std::string("content://") + kAuthority + "/clips/counter-1.mp4", "not a file path"},
        {"", "not a file path"},
        {"/" + std::string(5000, 'a'), "not a file path"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = Share(c.clip);
        SCOPED_TRACE(c.clip.substr(0, 100) + "\n" + Joined(lines));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "result=");
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("chooser ", 0) == 0; }),
            0)
            << "nothing started";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind("log W/Counterpose: the clip cannot be shared: ", 0) == 0 &&
                   l.find(c.logged) != std::string::npos;
        }));
    }
}

TEST(ShareClipProvider, TheManifestServesTheClipsFolderUnderThePluginsAuthorityToGrantsOnly) {
    std::vector<std::string> lines = testjvm::RunShippedProbe(
        "ShareClipProbe", "provider", {CP_ANDROID_APP_DIR "/AndroidManifest.xml", CP_ANDROID_APP_DIR "/res"});
    // The game saves its clips in the data folder's clips/ (getFilesDir() on the phone): that root only.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"plugin " + std::string(kAuthority), "authority " + std::string(kAuthority),
                                        "exported false", "grant true", "path files-path clips/"}));
}

}  // namespace
