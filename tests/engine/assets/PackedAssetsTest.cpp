/*
 * Compares the archive at CP_ASSET_ARCHIVE with the source folder at CP_ASSET_SOURCE, then runs
 * the content loaders on top of it. The first tests read the archive directly through
 * BuildArchive. The later ones mount an archive, after which content::AssetPath gives paths inside
 * it and the loaders read from there without being told. The last test builds a small archive of
 * its own, damages it and checks the errors that reach the content code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/PromoList.h"
#include "content/AssetPath.h"
#include "content/ads/PromoTemplates.h"
#include "content/animators/DefenderController.h"
#include "content/animators/PoseKeys.h"
#include "content/attacks/AttackAssets.h"
#include "content/stages/StageDefs.h"
#include "engine/assets/AssetFS.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Opens the archive anew on each call. The result becomes a shared_ptr so that a test can mount it
// and go on using it; a failed open is recorded and gives null.
std::shared_ptr<engine::assets::AssetFS> BuildArchive() {
    auto opened = engine::assets::OpenArchive(CP_ASSET_ARCHIVE);
    EXPECT_TRUE(opened) << opened.Error();
    return opened ? std::shared_ptr<engine::assets::AssetFS>(std::move(opened.Value())) : nullptr;
}

TEST(PackedAssets, TheArchiveHoldsEverySourceAssetAsItIs) {
    auto archive = BuildArchive();
    ASSERT_TRUE(archive);
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(CP_ASSET_SOURCE)) {
        if (!entry.is_regular_file()) continue;
        // generic_string uses forward slashes on every platform, which is how asset names are
        // written.
        const std::string name = fs::relative(entry.path(), CP_ASSET_SOURCE).generic_string();
        const std::string file = entry.path().filename().string();
        if (file == "CMakeLists.txt" || file == "README.md") {
            EXPECT_FALSE(archive->Exists(name)) << name << " is a build file";
            continue;
        }
        auto packed = archive->Read(name);
        ASSERT_TRUE(packed) << packed.Error();
        EXPECT_EQ(packed.Value(), ReadText(entry.path())) << name;
        ++count;
    }
    // Without this the test would pass on an empty source folder, where the loop compares nothing.
    // At least 11 assets must have been compared.
    EXPECT_GT(count, 10);
}

TEST(PackedAssets, TheArchiveCarriesTheBuiltInClips) {
    auto archive = BuildArchive();
    ASSERT_TRUE(archive);
    for (const char* name :
         {"tidal_tanks", "lantern_lane", "pocket_orchard", "sky_courier", "marble_rush", "beetle_derby"}) {
        auto clip = archive->Read(std::string("selfClip/") + name + ".mp4");
        ASSERT_TRUE(clip) << clip.Error();
        EXPECT_GT(clip.Value().size(), 1000u) << name;
    }
}

TEST(PackedAssets, ContentReadsTheSameFromTheArchiveAsFromTheFolder) {
    // The folder has to be read before the mount below. AssetPath follows the mount, so after it
    // these calls would read the archive and compare it with itself.
    auto fromFolder = content::LoadStageDefs(content::AssetPath(content::kStagesFile));
    ASSERT_TRUE(fromFolder) << fromFolder.Error();
    auto clipsFromFolder = content::LoadPoseClips(content::AssetPath(content::kDefenderClipsFile));
    ASSERT_TRUE(clipsFromFolder) << clipsFromFolder.Error();

    engine::assets::ScopedMount mount(BuildArchive());
    // BuildArchive may have returned null, and that would be mounted as no mount at all.
    ASSERT_NE(engine::assets::Mounted(), nullptr);
    EXPECT_EQ(content::AssetPath("stages/stages.json"), std::string(CP_ASSET_ARCHIVE) + "/stages/stages.json");
    auto fromArchive = content::LoadStageDefs(content::AssetPath(content::kStagesFile));
    ASSERT_TRUE(fromArchive) << fromArchive.Error();
    // Asserted rather than expected, because the loop below indexes both lists by the folder's
    // size.
    ASSERT_EQ(fromArchive.Value().size(), fromFolder.Value().size());
    for (std::size_t i = 0; i < fromFolder.Value().size(); ++i)
        EXPECT_EQ(fromArchive.Value()[i].name, fromFolder.Value()[i].name);
    auto clipsFromArchive = content::LoadPoseClips(content::AssetPath(content::kDefenderClipsFile));
    ASSERT_TRUE(clipsFromArchive) << clipsFromArchive.Error();
    EXPECT_EQ(clipsFromArchive.Value().size(), clipsFromFolder.Value().size());
    auto catalogue = content::ReadAttackJson("catalogue.json");
    EXPECT_TRUE(catalogue) << catalogue.Error();
}

TEST(PackedAssets, ABuiltInClipComesOutOfTheArchiveAsAFileForTheDecoder) {
    auto archive = BuildArchive();
    ASSERT_TRUE(archive);
    auto packed = archive->Read("selfClip/lantern_lane.mp4");
    ASSERT_TRUE(packed) << packed.Error();
    engine::assets::ScopedMount mount(archive);
    EXPECT_EQ(content::PromoClipFolder(), std::string(CP_ASSET_ARCHIVE) + "/selfClip");
    // The last part of the address picks the clip: lantern_lane.mp4 is found in the archive, while
    // unknown_game.mp4 below has no match and gives an empty string.
    const std::string clip = PromoBuiltInClip(content::PromoClipFolder(), "https://example.test/v/lantern_lane.mp4");
    ASSERT_FALSE(clip.empty());
    // rfind with position 0 matches at the start of the string alone, so npos means the path does
    // not begin with the archive's path. The clip is a file of its own, which ReadText then opens
    // straight from disk.
    EXPECT_EQ(clip.rfind(CP_ASSET_ARCHIVE, 0), std::string::npos) << clip;
    EXPECT_EQ(ReadText(clip), packed.Value());
    EXPECT_EQ(PromoBuiltInClip(content::PromoClipFolder(), "https://example.test/v/unknown_game.mp4"), "");
}

// An archive with the stage file left out and the attack catalogue damaged: each read fails naming its
// asset, the rest reads on.
TEST(PackedAssets, AMissingOrDamagedAssetIsNamedInTheContentsError) {
    testsupport::TempDir dir;
    const std::string file = dir.File("broken.zip");
    const std::string catalogue = ReadText(std::string(CP_ASSET_SOURCE) + "/attacks/catalogue.json");
    const std::string moves = ReadText(std::string(CP_ASSET_SOURCE) + "/attacks/moves.json");
    // Stored, not compressed, so that the catalogue's text can be found in the zip's bytes.
    ASSERT_TRUE(testsupport::WriteZip(file, {{"attacks/catalogue.json", catalogue}, {"attacks/moves.json", moves}},
                                      /*stored=*/true));
    std::string bytes = ReadText(file);
    const auto at = bytes.find(catalogue.substr(0, 40));
    ASSERT_NE(at, std::string::npos);
    // Byte 20 lies inside the 40 bytes just matched, so the change hits the catalogue's content
    // and no zip header. Flipping one bit keeps the size, and the archive still opens.
    bytes[at + 20] ^= 0x01;
    // The temporary stream closes at the end of the statement, so the damaged file is complete
    // before it is opened below.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    auto opened = engine::assets::OpenArchive(file);
    ASSERT_TRUE(opened) << opened.Error();
    engine::assets::ScopedMount mount(std::move(opened.Value()));
    auto stages = content::LoadStageDefs(content::AssetPath(content::kStagesFile));
    ASSERT_FALSE(stages);
    EXPECT_NE(stages.Error().find("asset stages/stages.json is not in " + file), std::string::npos) << stages.Error();
    auto damaged = content::ReadAttackJson("catalogue.json");
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.Error().find("asset attacks/catalogue.json in " + file + " is damaged"), std::string::npos)
        << damaged.Error();
    auto sound = content::ReadAttackJson("moves.json");
    EXPECT_TRUE(sound) << sound.Error();
}

}  // namespace
