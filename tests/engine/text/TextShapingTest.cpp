#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "engine/text/FontLanguage.h"
#include "engine/text/FontSet.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextRaster.h"
#include "engine/text/TextShaper.h"

namespace engine {
namespace {

TEST(FontLanguageTest, MapsTagsToFontconfigLanguages) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "en"},           {"en-US", "en"},    {"zh", "zh-cn"},    {"zh-Hans", "zh-cn"}, {"zh-CN", "zh-cn"},
        {"zh-Hant", "zh-tw"}, {"zh-TW", "zh-tw"}, {"zh_TW", "zh-tw"}, {"zh-HK", "zh-hk"},   {"zh-Hant-HK", "zh-hk"},
        {"th-TH", "th"},      {"pt-BR", "pt"},    {"JA", "ja"},
    };
    for (auto [tag, want] : cases) EXPECT_EQ(FontLanguage(tag), want) << tag;
}

class ShapingTest : public ::testing::Test {
protected:
    static FontSet& Fonts() {
        static FontSet fonts;
        return fonts;
    }
    static ShapedText Shape(const std::string& text, const std::string& lang, int px = 40) {
        return ShapeText(Fonts(), {.text = text, .language = lang, .pixelSize = px});
    }
};

// The game's own texts in every language it ships: each must shape with real glyphs (no .notdef),
// a positive width and ink when drawn.
TEST_F(ShapingTest, EveryLanguageShapesWithRealGlyphs) {
    const std::pair<const char*, const char*> texts[] = {
        {"en", "It looks like that you're not connected to internet."},
        {"zh-Hans", "网络似乎不通畅！帮助他！继续 跳过"},
        {"zh-Hant", "您似乎沒有連接到互聯網。幫助他！繼續 跳過"},
        {"ru", "Похоже, вы не подключены к Интернету."},
        {"id", "Sepertinya Anda tidak terhubung ke internet."},
        {"tr", "İnternete bağlı değilsin gibi görünüyor."},
        {"de", "Anscheinend sind Sie nicht mit dem Internet verbunden."},
        {"ja", "インターネットに接続していないようです。"},
        {"fr", "Il semble que vous n'êtes pas connecté à Internet."},
        {"th", "ดูเหมือนว่าคุณไม่ได้เชื่อมต่อกับอินเทอร์เน็ต"},
        {"pt", "Parece que você não está conectado à Internet."},
        {"vi", "Có vẻ như bạn chưa kết nối với Internet."},
        {"ko", "인터넷에 연결되어 있지 않은 것 같습니다."},
    };
    ASSERT_TRUE(Fonts().Ok());
    for (auto [lang, text] : texts) {
        ShapedText s = Shape(text, lang);
        SCOPED_TRACE(lang);
        ASSERT_FALSE(s.glyphs.empty());
        EXPECT_EQ(s.missing, 0);
        for (const ShapedGlyph& g : s.glyphs) EXPECT_NE(g.glyph, 0u) << "cluster " << g.cluster;
        EXPECT_GT(s.width, 0.0f);
        EXPECT_GT(RasterizeText(Fonts(), s).CoveredPixels(), 100);
    }
}

TEST_F(ShapingTest, LatinGivesOneGlyphPerLetterInOrder) {
    ShapedText s = Shape("Level 12", "en");
    ASSERT_EQ(s.glyphs.size(), 8u);
    for (size_t i = 0; i < s.glyphs.size(); ++i) EXPECT_EQ(s.glyphs[i].cluster, i);
    for (size_t i = 1; i < s.glyphs.size(); ++i) EXPECT_GT(s.glyphs[i].x, s.glyphs[i - 1].x);
}

TEST_F(ShapingTest, ChineseScriptsPickTheirOwnFaceAndKeepThreeByteClusters) {
    for (auto [lang, text] : {std::pair{"zh-Hans", "帮助他！"}, std::pair{"zh-Hant", "幫助他！"}}) {
        ShapedText s = Shape(text, lang);
        ASSERT_EQ(s.glyphs.size(), 4u) << lang;
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(s.glyphs[i].cluster, 3 * i);
        // Square ideographs: the advances are the em.
        EXPECT_NEAR(s.glyphs[0].advance, 40.0f, 1.0f);
        EXPECT_NE(Fonts().Face(s.glyphs[0].face).file.find("CJK"), std::string::npos)
            << Fonts().Face(s.glyphs[0].face).file;
    }
    // The same character takes the simplified or the traditional face of the collection.
    ShapedText hans = Shape("骨", "zh-Hans"), hant = Shape("骨", "zh-Hant");
    EXPECT_NE(Fonts().Face(hans.glyphs[0].face).index, Fonts().Face(hant.glyphs[0].face).index);
}

TEST_F(ShapingTest, ThaiMarksStackOnTheirBaseInOneCluster) {
    // THO THAHAN + SARA II + MAI EK: one base, two marks above it.
    ShapedText marked = Shape("ที่", "th");
    ShapedText base = Shape("ท", "th");
    ASSERT_EQ(marked.glyphs.size(), 3u);
    std::set<uint32_t> clusters;
    for (const ShapedGlyph& g : marked.glyphs) clusters.insert(g.cluster);
    EXPECT_EQ(clusters.size(), 1u);
    EXPECT_GT(marked.glyphs[0].advance, 0.0f);
    EXPECT_EQ(marked.glyphs[1].advance, 0.0f);
    EXPECT_EQ(marked.glyphs[2].advance, 0.0f);
    EXPECT_NEAR(marked.width, base.width, 0.5f);

    // Drawn, the marks add ink above the base letter.
    auto topRow = [](const AlphaBitmap& b) {
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.At(x, y) > 64) return y - b.baseline;
        return 0;
    };
    EXPECT_LT(topRow(RasterizeText(Fonts(), marked)), topRow(RasterizeText(Fonts(), base)) - 5);

    // SARA AM decomposes into NIKHAHIT over the base and SARA AA after it.
    ShapedText am = Shape("กำ", "th");
    EXPECT_EQ(am.glyphs.size(), 3u);
}

TEST_F(ShapingTest, MixedScriptsFallBackPerCharacter) {
    ShapedText s = Shape("Level 3 帮助 ที่", "en");
    EXPECT_EQ(s.missing, 0);
    std::set<int> faces;
    for (const ShapedGlyph& g : s.glyphs) {
        EXPECT_NE(g.glyph, 0u);
        faces.insert(g.face);
    }
    EXPECT_GE(faces.size(), 3u);
}

// The play screen's English labels look the same whatever the device language: one face, one width.
TEST_F(ShapingTest, LatinLabelsUseTheLatinFaceInEveryLanguage) {
    for (bool bold : {false, true}) {
        ShapedText en = ShapeText(Fonts(), {.text = "Level 1", .language = "en", .pixelSize = 40, .bold = bold});
        ASSERT_EQ(en.glyphs.size(), 7u);
        const FontFace& latin = Fonts().Face(en.glyphs[0].face);
        EXPECT_EQ(en.glyphs[0].face, Fonts().LatinFace(bold));
        for (const char* lang : {"th", "ja", "zh-Hans", "zh-Hant", "ko", "ru"}) {
            SCOPED_TRACE(std::string(lang) + (bold ? " bold" : ""));
            ShapedText s = ShapeText(Fonts(), {.text = "Level 1", .language = lang, .pixelSize = 40, .bold = bold});
            ASSERT_EQ(s.glyphs.size(), en.glyphs.size());
            for (size_t i = 0; i < s.glyphs.size(); ++i) {
                const FontFace& face = Fonts().Face(s.glyphs[i].face);
                EXPECT_EQ(face.file, latin.file);
                EXPECT_EQ(face.family, latin.family);
                EXPECT_EQ(s.glyphs[i].glyph, en.glyphs[i].glyph);
                EXPECT_EQ(s.glyphs[i].advance, en.glyphs[i].advance);
            }
            EXPECT_EQ(s.width, en.width);
        }
    }
}

TEST_F(ShapingTest, EachScriptTakesItsOwnFace) {
    const int latin = Fonts().LatinFace(false);
    const int thai = Fonts().FaceForLanguage("th", false);
    ASSERT_GE(thai, 0);
    ASSERT_NE(thai, latin);
    EXPECT_TRUE(Fonts().HasGlyph(thai, 0x0E23));

    // A Thai text: every glyph from the Thai face, in any device language.
    for (const char* lang : {"th", "en", "ja"}) {
        ShapedText s = Shape("ระดับ", lang);
        ASSERT_FALSE(s.glyphs.empty()) << lang;
        for (const ShapedGlyph& g : s.glyphs) EXPECT_EQ(g.face, thai) << lang;
    }

    // Mixed: the Latin part (with the spaces and the digit around it) keeps the Latin face, the Thai part
    // the Thai face, and the Latin part is shaped exactly as on its own.
    ShapedText mixed = Shape("Level 1 ระดับ", "th");
    ShapedText alone = Shape("Level 1 ", "en");
    std::set<int> faces;
    for (const ShapedGlyph& g : mixed.glyphs) {
        faces.insert(g.face);
        EXPECT_EQ(g.face, g.cluster < 8 ? latin : thai) << "cluster " << g.cluster;
    }
    EXPECT_EQ(faces.size(), 2u);
    for (size_t i = 0; i < alone.glyphs.size(); ++i) EXPECT_EQ(mixed.glyphs[i].advance, alone.glyphs[i].advance);

    // Kana and ideographs take the CJK face of the language; Japanese Latin stays Latin.
    ShapedText ja = Shape("Level 1 レベル", "ja");
    for (const ShapedGlyph& g : ja.glyphs) {
        const FontFace& face = Fonts().Face(g.face);
        if (g.cluster < 8)
            EXPECT_EQ(g.face, latin);
        else
            EXPECT_NE(face.family.find("CJK JP"), std::string::npos) << face.family;
    }
    // Punctuation inside a CJK run is drawn by the CJK face, not the Latin one.
    ShapedText help = Shape("帮助他！", "zh-Hans");
    ASSERT_EQ(help.glyphs.size(), 4u);
    EXPECT_EQ(help.glyphs[3].face, help.glyphs[0].face);
    EXPECT_NE(help.glyphs[3].face, latin);
}

// A phone has no fontconfig setup: its fonts are the files of one folder. A folder of Debian's files
// stands in for /system/fonts (links, as a scan sees them), with a serif and a monospaced face
// beside the sans-serif ones.
class FontFolderTest : public ::testing::Test {
protected:
    static constexpr const char* kFiles[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
        "/usr/share/fonts/truetype/tlwg/Garuda.ttf",
        "/usr/share/fonts/truetype/tlwg/Garuda-Bold.ttf",
    };
    FontFolderTest() {
        std::filesystem::create_directories(folder);
        for (const char* file : kFiles) {
            EXPECT_TRUE(std::filesystem::exists(file)) << file << " (the stand-in of a phone's font)";
            std::filesystem::create_symlink(file, folder / std::filesystem::path(file).filename());
        }
    }
    ~FontFolderTest() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    static std::filesystem::path MakeRoot() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cp-fonts-XXXXXX").string();
        return ::mkdtemp(pattern.data());
    }
    std::filesystem::path root = MakeRoot();
    std::filesystem::path folder = root / "system-fonts";
    std::filesystem::path cache = root / "cache";
};

TEST_F(FontFolderTest, LatinCjkAndThaiTakeTheirFacesFromTheFolder) {
    FontSet fonts(folder.string(), cache.string());
    ASSERT_TRUE(fonts.Ok());
    EXPECT_EQ(fonts.Folder(), folder.string());
    const struct {
        const char* lang;
        const char* text;
        const char* file;    // the file the text's letters come from
        const char* family;  // and the face's family
    } cases[] = {
        {"en", "It looks like that you're not connected to internet.", "DejaVuSans", "DejaVu Sans"},
        {"ru", "Похоже, вы не подключены к Интернету.", "DejaVuSans", "DejaVu Sans"},
        {"vi", "Có vẻ như bạn chưa kết nối với Internet.", "DejaVuSans", "DejaVu Sans"},
        {"ja", "インターネットに接続していないようです。", "NotoSansCJK", "Noto Sans CJK JP"},
        {"zh-Hans", "网络似乎不通畅！帮助他！", "NotoSansCJK", "Noto Sans CJK SC"},
        {"zh-Hant", "您似乎沒有連接到互聯網。", "NotoSansCJK", "Noto Sans CJK TC"},
        {"ko", "인터넷에 연결되어 있지 않은 것 같습니다.", "NotoSansCJK", "Noto Sans CJK KR"},
        {"th", "ดูเหมือนว่าคุณไม่ได้เชื่อมต่อกับอินเทอร์เน็ต", "Garuda", "Garuda"},
    };
    for (const auto& c : cases) {
        for (bool bold : {false, true}) {
            SCOPED_TRACE(std::string(c.lang) + (bold ? " bold" : ""));
            ShapedText s = ShapeText(fonts, {.text = c.text, .language = c.lang, .pixelSize = 40, .bold = bold});
            ASSERT_FALSE(s.glyphs.empty());
            EXPECT_EQ(s.missing, 0);
            const int face = fonts.FaceForLanguage(c.lang, bold);
            ASSERT_GE(face, 0);
            const FontFace& f = fonts.Face(face);
            EXPECT_EQ(std::filesystem::path(f.file).parent_path(), folder) << f.file;
            EXPECT_EQ(std::filesystem::path(f.file).filename().string().rfind(c.file, 0), 0u) << f.file;
            EXPECT_EQ(f.family, c.family);
            EXPECT_EQ(std::filesystem::path(f.file).filename().string().find("Bold") != std::string::npos, bold)
                << f.file;
            for (const ShapedGlyph& g : s.glyphs) {
                EXPECT_NE(g.glyph, 0u) << "cluster " << g.cluster;
                EXPECT_EQ(std::filesystem::path(fonts.Face(g.face).file).parent_path(), folder);
            }
            EXPECT_GT(RasterizeText(fonts, s).CoveredPixels(), 100);
        }
    }
    // A character of another script falls back within the folder too.
    ShapedText mixed = ShapeText(fonts, {.text = "Level 3 帮助 ที่", .language = "en", .pixelSize = 40});
    EXPECT_EQ(mixed.missing, 0);
    for (const ShapedGlyph& g : mixed.glyphs)
        EXPECT_EQ(std::filesystem::path(fonts.Face(g.face).file).parent_path(), folder);
}

TEST_F(FontFolderTest, TheScanIsCachedInTheGivenFolderOnlyAndReadBack) {
    {
        FontSet fonts(folder.string(), cache.string());
        EXPECT_GE(fonts.LatinFace(false), 0);
    }
    int caches = 0;
    for (const auto& e : std::filesystem::directory_iterator(cache))
        caches += e.path().filename().string().find(".cache-") != std::string::npos;
    EXPECT_EQ(caches, 1);
    // Nothing is written into the font folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(std::size(kFiles)));
    // A second start reads the cache and finds the same faces.
    FontSet again(folder.string(), cache.string());
    ASSERT_GE(again.FaceForLanguage("ja", false), 0);
    EXPECT_EQ(again.Face(again.FaceForLanguage("ja", false)).family, "Noto Sans CJK JP");

    // Without a cache folder the scan is kept in memory only.
    std::filesystem::remove_all(cache);
    FontSet uncached(folder.string());
    EXPECT_GE(uncached.LatinFace(false), 0);
    EXPECT_FALSE(std::filesystem::exists(cache));
}

TEST_F(FontFolderTest, TheFolderComesFromTheEnvironmentAndAMissingOneFindsNothing) {
    ASSERT_EQ(::setenv("CP_FONT_DIR", folder.c_str(), 1), 0);
    ASSERT_EQ(::setenv("CP_FONT_CACHE_DIR", cache.c_str(), 1), 0);
    EXPECT_EQ(FontSet::DefaultFolder(), folder.string());
    {
        FontSet fonts;
        EXPECT_EQ(fonts.Folder(), folder.string());
        ASSERT_GE(fonts.LatinFace(false), 0);
        EXPECT_EQ(std::filesystem::path(fonts.Face(fonts.LatinFace(false)).file).parent_path(), folder);
    }
    ::unsetenv("CP_FONT_DIR");
    ::unsetenv("CP_FONT_CACHE_DIR");
    EXPECT_TRUE(std::filesystem::exists(cache));
    // The desktop keeps the system's setup.
    EXPECT_EQ(FontSet::DefaultFolder(), "");
    EXPECT_EQ(FontSet().Folder(), "");

    FontSet missing((root / "no-such-folder").string());
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(missing.LatinFace(false), -1);
    EXPECT_EQ(missing.FaceForCodepoint('A', "en", false), -1);
}

TEST_F(ShapingTest, AtlasPacksGlyphsOnceWithoutOverlap) {
    GlyphAtlas atlas(256);
    ShapedText s = Shape("Counterpose 帮助", "zh-Hans", 32);
    std::vector<AtlasGlyph> placed;
    for (const ShapedGlyph& g : s.glyphs) {
        const AtlasGlyph& a = atlas.Get(Fonts(), g.face, g.glyph, 32);
        const AtlasGlyph& again = atlas.Get(Fonts(), g.face, g.glyph, 32);
        EXPECT_EQ(&a, &again);
        if (a.width > 0) placed.push_back(a);
    }
    EXPECT_EQ(atlas.Generation(), 1);
    for (size_t i = 0; i < placed.size(); ++i) {
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const AtlasGlyph &a = placed[i], &b = placed[j];
            bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
            bool same = a.x == b.x && a.y == b.y;  // one glyph used twice
            EXPECT_TRUE(apart || same);
        }
    }
    // Too many glyphs for the atlas: it starts over instead of failing.
    for (int px = 20; px < 120; px += 4) atlas.Get(Fonts(), s.glyphs[0].face, s.glyphs[0].glyph, px);
    EXPECT_GT(atlas.Generation(), 1);
}

}  // namespace
}  // namespace engine
