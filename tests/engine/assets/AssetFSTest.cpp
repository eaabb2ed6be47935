/*
 * Checks that assets read the same from a folder and from a zip archive, and that failures name
 * what went wrong. Backings writes the same two assets in both forms, and EachBacking runs its
 * tests once per form through the bool parameter. The plain tests cover what is particular to
 * mounts, to extracted files and to archives with a path prefix. DamagedArchive runs a table of
 * broken archives, whose bytes are made on demand from a good one or written by hand.
 */
#include "engine/assets/AssetFS.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

using engine::assets::AssetFS;
namespace fs = std::filesystem;

const std::string kJson = "{\"HELLO-ASSET-CONTENT\": [1, 2, 3]}";
// The length 12 is given because the literal contains zero bytes; without it the string would end
// after "RIFF". The filler brings the asset to 312 bytes, well over the limit of 100 used by the
// oversized read.
const std::string kWav = std::string("RIFF\0\0\0\0WAVE", 12) + std::string(300, '\x7f');

// Parent folders are made first, since an ofstream does not create them. The stream is a
// temporary, so the file is flushed and closed before the function returns.
void WriteText(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The same two assets as a folder and as an archive.
struct Backings {
    // Must stay the first member: the initialisers of folder and archive call it, and members are
    // built in the order of their declaration.
    testsupport::TempDir dir;
    std::string folder = dir.File("assets");
    std::string archive = dir.File("assets.zip");
    Backings() {
        WriteText(folder + "/stages/a.json", kJson);
        WriteText(folder + "/sounds/b.wav", kWav);
        EXPECT_TRUE(testsupport::WriteZip(archive, {{"stages/a.json", kJson}, {"sounds/b.wav", kWav}}));
    }
};

// The parameter picks the form: true opens the archive, false the folder. GoogleTest makes a new
// fixture for each test, so no test sees files left by another.
class EachBacking : public testing::TestWithParam<bool> {
protected:
    std::unique_ptr<AssetFS> Open() {
        auto opened = engine::assets::Open(GetParam() ? b.archive : b.folder);
        EXPECT_TRUE(opened) << opened.Error();
        // A failed open is recorded by the EXPECT above and comes back as null, which is why the
        // tests assert the pointer before they use it.
        return opened ? std::move(opened.Value()) : nullptr;
    }
    Backings b;
};

TEST_P(EachBacking, ReadsTheSameBytes) {
    auto fs = Open();
    ASSERT_TRUE(fs);
    EXPECT_TRUE(fs->Exists("stages/a.json"));
    // A directory is not an asset. In the folder form "stages" does exist on disk, so this keeps
    // both forms to the same answer.
    EXPECT_FALSE(fs->Exists("stages"));
    EXPECT_FALSE(fs->Exists("stages/none.json"));
    auto json = fs->Read("stages/a.json");
    ASSERT_TRUE(json) << json.Error();
    EXPECT_EQ(json.Value(), kJson);
    auto wav = fs->Read("sounds/b.wav");
    ASSERT_TRUE(wav) << wav.Error();
    EXPECT_EQ(wav.Value(), kWav);
}

TEST_P(EachBacking, AMissingOrOversizedAssetFailsNamingIt) {
    auto fs = Open();
    ASSERT_TRUE(fs);
    auto missing = fs->Read("stages/none.json");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Error().find("stages/none.json"), std::string::npos) << missing.Error();
    // The asset has 312 bytes, so a limit of 100 must make the read fail rather than return the
    // first 100 bytes.
    auto big = fs->Read("sounds/b.wav", 100);
    ASSERT_FALSE(big);
    EXPECT_NE(big.Error().find("sounds/b.wav"), std::string::npos) << big.Error();
    EXPECT_NE(big.Error().find("limit of 100"), std::string::npos) << big.Error();
}

TEST_P(EachBacking, ALocalFileHoldsTheAssetsBytes) {
    auto fs = Open();
    ASSERT_TRUE(fs);
    auto file = fs->LocalFile("sounds/b.wav");
    ASSERT_TRUE(file) << file.Error();
    EXPECT_EQ(ReadText(file.Value()), kWav);
    // Asking again must give the same path, not a second copy under another name.
    auto again = fs->LocalFile("sounds/b.wav");
    ASSERT_TRUE(again);
    EXPECT_EQ(again.Value(), file.Value());
    EXPECT_FALSE(fs->LocalFile("sounds/none.wav"));
}

TEST_P(EachBacking, TheMountRoutesPathsUnderItsRootAndLeavesOthersToTheDisk) {
    std::shared_ptr<AssetFS> fs = Open();
    ASSERT_TRUE(fs);
    // This file lies beside the assets folder and the archive, not below either, so its path does
    // not start with the root of the mount.
    const std::string elsewhere = b.dir.File("other.txt");
    WriteText(elsewhere, "plain file");
    engine::assets::ScopedMount mount(fs);
    ASSERT_EQ(engine::assets::Mounted(), fs.get());
    // With the archive form no such path exists on disk, so a successful read shows that the mount
    // answered it.
    auto json = engine::assets::ReadFile(fs->Root() + "/stages/a.json");
    ASSERT_TRUE(json) << json.Error();
    EXPECT_EQ(json.Value(), kJson);
    EXPECT_TRUE(engine::assets::FileExists(fs->Root() + "/sounds/b.wav"));
    EXPECT_FALSE(engine::assets::FileExists(fs->Root() + "/sounds/c.wav"));
    auto plain = engine::assets::ReadFile(elsewhere);
    ASSERT_TRUE(plain) << plain.Error();
    EXPECT_EQ(plain.Value(), "plain file");
}

INSTANTIATE_TEST_SUITE_P(Backing, EachBacking, testing::Bool(),
                         [](const auto& p) { return p.param ? "Archive" : "Folder"; });

TEST(AssetMount, ScopedMountPutsThePreviousMountBack) {
    Backings b;
    std::shared_ptr<AssetFS> outer = engine::assets::OpenFolder(b.folder);
    engine::assets::ScopedMount first(outer);
    {
        // Mounting null hides the outer mount for the length of the block; it does not fall
        // through to it.
        engine::assets::ScopedMount second(nullptr);
        EXPECT_EQ(engine::assets::Mounted(), nullptr);
    }
    EXPECT_EQ(engine::assets::Mounted(), outer.get());
}

TEST(AssetArchive, ExtractedFilesGoWithTheBacking) {
    Backings b;
    std::string extracted;
    {
        auto fs = engine::assets::OpenArchive(b.archive);
        ASSERT_TRUE(fs) << fs.Error();
        auto file = fs.Value()->LocalFile("stages/a.json");
        ASSERT_TRUE(file) << file.Error();
        extracted = file.Value();
        // The local variable fs does not get in the way here: name lookup before "::" ignores
        // variables, so this is still the filesystem namespace.
        EXPECT_TRUE(fs::exists(extracted));
    }
    // The archive object ended with the block while b still holds its temporary folder, so the
    // file must have been removed by the archive's own cleanup.
    EXPECT_FALSE(fs::exists(extracted));
}

TEST(AssetArchive, ExtractsIntoTheGivenCacheFolderAndLeavesIt) {
    Backings b;
    const std::string cache = b.dir.File("cache");
    {
        // With a cache folder given, the extracted path is that folder plus the asset's name, and
        // the file stays after the archive is closed.
        auto fs = engine::assets::OpenArchive(b.archive, cache);
        ASSERT_TRUE(fs) << fs.Error();
        auto file = fs.Value()->LocalFile("sounds/b.wav");
        ASSERT_TRUE(file) << file.Error();
        EXPECT_EQ(file.Value(), cache + "/sounds/b.wav");
    }
    EXPECT_EQ(ReadText(cache + "/sounds/b.wav"), kWav);
}

TEST(AssetArchive, APackageKeepsTheAssetsUnderAPrefix) {
    testsupport::TempDir dir;
    const std::string apk = dir.File("game.apk");
    ASSERT_TRUE(testsupport::WriteZip(apk, {{"classes.dex", "dex"}, {"assets/stages/a.json", kJson}}));
    // The part after "!/" is a folder inside the archive, accepted with or without a closing
    // slash. Root() gives the archive's path without it.
    for (const std::string& path : {apk + "!/assets", apk + "!/assets/"}) {
        auto fs = engine::assets::Open(path);
        ASSERT_TRUE(fs) << fs.Error();
        EXPECT_EQ(fs.Value()->Root(), apk);
        auto json = fs.Value()->Read("stages/a.json");
        ASSERT_TRUE(json) << json.Error();
        EXPECT_EQ(json.Value(), kJson);
        // Entries outside the prefix are invisible, and the prefix is not part of an asset's name:
        // "assets/stages/a.json" is reached as "stages/a.json".
        EXPECT_FALSE(fs.Value()->Exists("classes.dex"));
        EXPECT_FALSE(fs.Value()->Exists("assets/stages/a.json"));
    }
}

TEST(AssetOpen, NeitherFolderNorFileFailsNamingThePath) {
    auto fs = engine::assets::Open("/nonexistent/counterpose-assets");
    ASSERT_FALSE(fs);
    EXPECT_NE(fs.Error().find("/nonexistent/counterpose-assets"), std::string::npos) << fs.Error();
}

// A damaged archive fails when it is opened, or, when its directory is sound, at the read of the damaged
// asset; either way the error names the file and, for a read, the asset.
struct DamagedCase {
    const char* name;
    // A function rather than a string, so the archive is built while its test runs and a failed
    // EXPECT in the helpers is reported there.
    std::function<std::string()> bytes;
    bool failsAtOpen;
    const char* expected;
};

std::string GoodArchive(bool stored, std::vector<std::pair<std::string, std::string>> entries = {
                                         {"stages/a.json", kJson}, {"sounds/b.wav", kWav}}) {
    testsupport::TempDir dir;
    EXPECT_TRUE(testsupport::WriteZip(dir.File("x.zip"), entries, stored));
    // The bytes are read into the result before dir is destroyed, so nothing depends on the
    // temporary file afterwards.
    return ReadText(dir.File("x.zip"));
}

// Needs a stored archive, since compressed data would not contain the marker as plain text. Offset
// 3 is the first "L", which the XOR turns into "l": the length and the zip directory stay as they
// were, and the damage lies in the content alone.
std::string FlipInContent(std::string zip) {
    const auto at = zip.find("HELLO-ASSET-CONTENT");
    EXPECT_NE(at, std::string::npos);
    zip[at + 3] ^= 0x20;
    return zip;
}

class DamagedArchive : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedArchive, FailsWithAClearError) {
    const DamagedCase& c = GetParam();
    testsupport::TempDir dir;
    const std::string file = dir.File("damaged.zip");
    WriteText(file, c.bytes());
    auto fs = engine::assets::OpenArchive(file);
    if (c.failsAtOpen) {
        ASSERT_FALSE(fs);
        EXPECT_NE(fs.Error().find(file), std::string::npos) << fs.Error();
        EXPECT_NE(fs.Error().find(c.expected), std::string::npos) << fs.Error();
        // There is no archive to read from, so these cases end here.
        return;
    }
    ASSERT_TRUE(fs) << fs.Error();
    auto read = fs.Value()->Read("stages/a.json");
    ASSERT_FALSE(read);
    EXPECT_NE(read.Error().find("asset stages/a.json in " + file), std::string::npos) << read.Error();
    EXPECT_NE(read.Error().find(c.expected), std::string::npos) << read.Error();
    // The rest of the archive still reads.
    auto other = fs.Value()->Read("sounds/b.wav");
    EXPECT_TRUE(other) << other.Error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedArchive,
    testing::Values(
        DamagedCase{"EmptyFile", [] { return std::string(); }, true, "the file is empty"},
        DamagedCase{"NotAZip", [] { return std::string("{\"just\": \"json\"}\n"); }, true, "Not a zip archive"},
        DamagedCase{"CutInHalf",
                    [] {
                        // A zip keeps its directory at the end, so half a file has lost it
                        // although the first entry's header is still there.
                        auto z = GoodArchive(false);
                        return z.substr(0, z.size() / 2);
                    },
                    true, "assets archive"},
        DamagedCase{"LastBytesCut",
                    [] {
                        // Five bytes are enough to break the record that closes a zip and leads to
                        // its directory.
                        auto z = GoodArchive(false);
                        return z.substr(0, z.size() - 5);
                    },
                    true, "assets archive"},
        DamagedCase{"NoEntries", [] { return std::string("PK\x05\x06", 4) + std::string(18, '\0'); }, true,
                    "no entries"},
        DamagedCase{"NameLeavesTheFolder",
                    [] {
                        // Extraction joins the entry's name to a folder, so a name with ".." would
                        // lead out of it; the archive is refused at open, before anything is
                        // extracted.
                        return GoodArchive(false, {{"../evil.json", kJson}});
                    },
                    true, "not a plain relative path"},
        DamagedCase{"AbsoluteName",
                    [] {
                        return GoodArchive(false, {{"/etc/evil.json", kJson}});
                    },
                    true, "not a plain relative path"},
        DamagedCase{"FlippedByteOfAStoredAsset", [] { return FlipInContent(GoodArchive(true)); }, false, "damaged"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
