#include "engine/text/FontSet.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cassert>
#include <cstdlib>
#include <filesystem>

#include "engine/text/FontLanguage.h"

namespace engine {
namespace {

// A font folder has no fontconfig setup of its own: these rules give it a phone's generic sans-serif
// (Android's fonts.xml names Roboto, then Noto Sans per script; DejaVu Sans is the desktop's, for a
// folder copied from one) and the CJK face of each Chinese script, Japanese and Korean, as the
// desktop's setup does. Weak bindings: a font for the language still comes before a preferred family
// that lacks it.
constexpr const char* kFolderRules = R"(<?xml version="1.0"?>
<fontconfig>
  <alias>
    <family>sans-serif</family>
    <prefer><family>Roboto</family><family>Noto Sans</family><family>Droid Sans</family><family>DejaVu Sans</family></prefer>
  </alias>
  <match><test name="lang"><string>ja</string></test>
    <edit name="family" mode="prepend"><string>Noto Sans CJK JP</string></edit></match>
  <match><test name="lang"><string>ko</string></test>
    <edit name="family" mode="prepend"><string>Noto Sans CJK KR</string></edit></match>
  <match><test name="lang"><string>zh-cn</string></test>
    <edit name="family" mode="prepend"><string>Noto Sans CJK SC</string></edit></match>
  <match><test name="lang"><string>zh-tw</string></test>
    <edit name="family" mode="prepend"><string>Noto Sans CJK TC</string></edit></match>
  <match><test name="lang"><string>zh-hk</string></test>
    <edit name="family" mode="prepend"><string>Noto Sans CJK HK</string></edit></match>
  <match><test name="lang"><string>th</string></test>
    <edit name="family" mode="prepend"><string>Noto Sans Thai UI</string><string>Noto Sans Thai</string></edit></match>
)";

std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

std::string FontSet::DefaultFolder() {
    if (std::string folder = Env("CP_FONT_DIR"); !folder.empty()) return folder;
#ifdef __ANDROID__
    return "/system/fonts";
#else
    return "";
#endif
}

namespace {
std::string DefaultCacheFolder() {
    if (std::string cache = Env("CP_FONT_CACHE_DIR"); !cache.empty()) return cache;
#ifdef __ANDROID__
    // The activity points TMPDIR at the app's cache folder.
    if (std::string tmp = Env("TMPDIR"); !tmp.empty()) return tmp + "/fontconfig";
#endif
    return "";
}
// The folder's fonts into `config`: scanned as a folder, its cache in the config's cache folder, or
// file by file when there is none (a folder scan would try to write a cache and complain).
bool AddFolder(FcConfig* config, const std::string& folder, bool cached) {
    if (cached) return FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        // A file that is no font is passed over, as a folder scan does.
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(entry.path().c_str()));
    }
    return !ec;
}

}  // namespace

FontSet::FontSet() : FontSet(DefaultFolder(), DefaultFolder().empty() ? "" : DefaultCacheFolder()) {}

FontSet::FontSet(const std::string& fontFolder, const std::string& cacheFolder) : folder_(fontFolder) {
    if (folder_.empty()) {
        if (!FcInit()) return;
    } else {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder_, ec)) return;
        config_ = FcConfigCreate();
        if (!config_) return;
        std::string rules = kFolderRules;
        if (!cacheFolder.empty()) rules += "  <cachedir>" + XmlEscaped(cacheFolder) + "</cachedir>\n";
        rules += "</fontconfig>\n";
        if (!FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue) ||
            !AddFolder(config_, folder_, !cacheFolder.empty())) {
            FcConfigDestroy(config_);
            config_ = nullptr;
            return;
        }
    }
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontSet::~FontSet() {
    for (auto& f : faces_) {
        hb_font_destroy(f->hbFont);
        FT_Done_Face(f->face);
    }
    if (library_) FT_Done_FreeType(library_);
    if (config_) FcConfigDestroy(config_);
}

int FontSet::Load(const std::string& file, int index) {
    std::string key = file + "#" + std::to_string(index);
    if (auto it = byFile_.find(key); it != byFile_.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) != 0) return byFile_[key] = -1;
    auto f = std::make_unique<FontFace>();
    f->file = file;
    f->index = index;
    f->face = face;
    if (face->family_name) f->family = face->family_name;
    FT_Set_Pixel_Sizes(face, 0, 32);
    f->pixelSize = 32;
    f->hbFont = hb_ft_font_create_referenced(face);
    // Hinting off in shaping keeps advances proportional across sizes; bitmaps use light hinting.
    hb_ft_font_set_load_flags(f->hbFont, FT_LOAD_NO_HINTING);
    faces_.push_back(std::move(f));
    return byFile_[key] = static_cast<int>(faces_.size()) - 1;
}

int FontSet::Match(const std::string& language, bool bold, uint32_t codepoint) {
    if (!library_) return -1;
    std::string lang = FontLanguage(language);
    std::string key = lang + (bold ? "|b|" : "|r|") + std::to_string(codepoint);
    if (auto it = byRequest_.find(key); it != byRequest_.end()) return it->second;

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (codepoint != 0) {
        FcCharSet* chars = FcCharSetCreate();
        FcCharSetAddChar(chars, codepoint);
        FcPatternAddCharSet(pattern, FC_CHARSET, chars);
        FcCharSetDestroy(chars);
    }
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    int result = -1;
    // Walk the sorted list so that a codepoint request lands on a font that really has it.
    FcResult fcResult = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(config_, pattern, FcFalse, nullptr, &fcResult);
    if (sorted) {
        for (int i = 0; i < sorted->nfont && result < 0; ++i) {
            FcPattern* font = sorted->fonts[i];
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            if (codepoint != 0) {
                FcCharSet* set = nullptr;
                if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch ||
                    !FcCharSetHasChar(set, codepoint))
                    continue;
            }
            result = Load(reinterpret_cast<const char*>(file), index);
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return byRequest_[key] = result;
}

int FontSet::FaceForLanguage(const std::string& language, bool bold) { return Match(language, bold, 0); }

int FontSet::FaceForCodepoint(uint32_t codepoint, const std::string& language, bool bold) {
    return Match(language, bold, codepoint);
}

bool FontSet::HasGlyph(int faceId, uint32_t codepoint) const {
    if (faceId < 0 || faceId >= FaceCount()) return false;
    return FT_Get_Char_Index(faces_[static_cast<size_t>(faceId)]->face, codepoint) != 0;
}

FontFace& FontSet::Sized(int faceId, int pixelSize) {
    assert(faceId >= 0 && faceId < FaceCount());
    FontFace& f = *faces_[static_cast<size_t>(faceId)];
    if (f.pixelSize != pixelSize) {
        FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(pixelSize));
        // HarfBuzz keeps its own scale taken from the face; without this call shaping would go on
        // at the previous size.
        hb_ft_font_changed(f.hbFont);
        f.pixelSize = pixelSize;
    }
    return f;
}

}  // namespace engine
