#include "engine/text/TextShaper.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>

#include "engine/text/FontSet.h"

namespace engine {
namespace {

struct Codepoint {
    uint32_t value;
    uint32_t byte;  // offset in the text
    uint32_t size;  // bytes
};

// Lenient UTF-8 decoding: a bad byte becomes U+FFFD and decoding goes on.
std::vector<Codepoint> Decode(const std::string& s) {
    std::vector<Codepoint> out;
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b >> 5) == 0x6 || (b >> 4) == 0xE || (b >> 3) == 0x1E) {
            n = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
            if (i + n <= s.size()) {
                cp = b & (0x7F >> n);
                for (size_t k = 1; k < n; ++k) {
                    auto c = static_cast<unsigned char>(s[i + k]);
                    if ((c >> 6) != 0x2) { cp = 0xFFFD; n = k; break; }
                    cp = (cp << 6) | (c & 0x3F);
                }
            } else {
                n = s.size() - i;
            }
        }
        out.push_back({cp, static_cast<uint32_t>(i), static_cast<uint32_t>(n)});
        i += n;
    }
    return out;
}

bool IsMark(uint32_t cp) {
    hb_unicode_general_category_t cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), cp);
    return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F);
}

}  // namespace

ShapedText ShapeText(FontSet& fonts, const ShapeRequest& request) {
    ShapedText out;
    out.pixelSize = request.pixelSize;
    int primary = fonts.FaceForLanguage(request.language, request.bold);
    if (primary < 0 || request.text.empty()) return out;

    // Pick a face per character; marks and joiners follow their base so clusters never split.
    std::vector<Codepoint> cps = Decode(request.text);
    std::vector<int> faceOf(cps.size(), primary);
    for (size_t i = 0; i < cps.size(); ++i) {
        uint32_t cp = cps[i].value;
        if (i > 0 && IsMark(cp)) { faceOf[i] = faceOf[i - 1]; continue; }
        if (cp < 0x20 || fonts.HasGlyph(primary, cp)) continue;
        int fallback = fonts.FaceForCodepoint(cp, request.language, request.bold);
        if (fallback >= 0) faceOf[i] = fallback;
        else ++out.missing;
    }

    hb_language_t language = hb_language_from_string(request.language.c_str(), -1);
    hb_buffer_t* buffer = hb_buffer_create();
    float pen = 0.0f;
    for (size_t start = 0; start < cps.size();) {
        size_t end = start;
        while (end < cps.size() && faceOf[end] == faceOf[start]) ++end;
        FontFace& face = fonts.Sized(faceOf[start], request.pixelSize);

        hb_buffer_clear_contents(buffer);
        uint32_t from = cps[start].byte;
        uint32_t to = cps[end - 1].byte + cps[end - 1].size;
        // The whole text goes in as context so that shaping at run edges sees its neighbours.
        hb_buffer_add_utf8(buffer, request.text.data(), static_cast<int>(request.text.size()), from,
                           static_cast<int>(to - from));
        hb_buffer_set_language(buffer, language);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face.hbFont, buffer, nullptr, 0);

        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned g = 0; g < count; ++g) {
            ShapedGlyph sg;
            sg.face = faceOf[start];
            sg.glyph = info[g].codepoint;
            sg.cluster = info[g].cluster;
            sg.x = pen + static_cast<float>(pos[g].x_offset) / 64.0f;
            sg.y = static_cast<float>(pos[g].y_offset) / 64.0f;
            sg.advance = static_cast<float>(pos[g].x_advance) / 64.0f;
            pen += sg.advance;
            out.glyphs.push_back(sg);
        }
        FT_Size_Metrics& m = face.face->size->metrics;
        out.ascent = std::max(out.ascent, static_cast<float>(m.ascender) / 64.0f);
        out.descent = std::max(out.descent, -static_cast<float>(m.descender) / 64.0f);
        start = end;
    }
    hb_buffer_destroy(buffer);
    out.width = pen;
    return out;
}

}  // namespace engine
