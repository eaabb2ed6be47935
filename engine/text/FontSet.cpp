/*
 * Finds system fonts through fontconfig and keeps each loaded face open in FreeType and HarfBuzz
 * until the set is destroyed. A face id is an index into faces_, which only grows, so ids stay
 * valid for the set's whole life. Both public lookups go through Match, which caches answers by
 * request and opens files through Load, which caches them by file and index. Failures are cached
 * as -1 too, so they are not tried again. All users of a face share its one current size, so Sized
 * must come before work that depends on size.
 */
#include "engine/text/FontSet.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cassert>

#include "engine/text/FontLanguage.h"

namespace engine {

FontSet::FontSet() {
    // On either failure library_ stays null, which makes Ok() false and stops Match before it
    // reaches Load.
    if (!FcInit()) return;
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontSet::~FontSet() {
    // The HarfBuzz font holds its own reference to the FreeType face, so both must be released,
    // and both before the library they depend on.
    for (auto& f : faces_) {
        hb_font_destroy(f->hbFont);
        FT_Done_Face(f->face);
    }
    if (library_) FT_Done_FreeType(library_);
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
    // Codepoint 0 means that no particular character is asked for, only the language and weight.
    if (codepoint != 0) {
        FcCharSet* chars = FcCharSetCreate();
        FcCharSetAddChar(chars, codepoint);
        FcPatternAddCharSet(pattern, FC_CHARSET, chars);
        FcCharSetDestroy(chars);
    }
    // Fontconfig expects the configured rules and then the defaults to be filled in before a
    // pattern is sorted against.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    int result = -1;
    // Walk the sorted list so that a codepoint request lands on a font that really has it.
    FcResult fcResult = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &fcResult);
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
            // A file FreeType cannot open gives -1, so the loop goes on to the next best font.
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
