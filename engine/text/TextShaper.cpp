#include "engine/text/TextShaper.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>

#include "engine/text/FontLanguage.h"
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
                    if ((c >> 6) != 0x2) {
                        cp = 0xFFFD;
                        n = k;
                        break;
                    }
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

// Characters that belong to no script of their own: they take their neighbours' script.
bool IsNeutral(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// The script each character is shaped in: neutral characters (spaces, digits, punctuation, marks)
// join the run before them, leading ones the first run after them; a text of neutrals only reads as Latin.
std::vector<hb_script_t> ResolveScripts(const std::vector<Codepoint>& cps) {
    hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> out(cps.size(), HB_SCRIPT_INVALID);
    hb_script_t last = HB_SCRIPT_INVALID;
    for (size_t i = 0; i < cps.size(); ++i) {
        hb_script_t s = hb_unicode_script(funcs, cps[i].value);
        if (!IsNeutral(s)) last = s;
        out[i] = last;
    }
    hb_script_t next = HB_SCRIPT_LATIN;
    for (size_t i = cps.size(); i-- > 0;) {
        if (out[i] == HB_SCRIPT_INVALID)
            out[i] = next;
        else
            next = out[i];
    }
    return out;
}

// The fontconfig language whose font serves `script` in text of `language`; empty for the scripts the
// Latin face covers, so Latin looks the same in every language. "?" : no font of its own, ask per character.
std::string ScriptLanguage(hb_script_t script, const std::string& language) {
    switch (script) {
        case HB_SCRIPT_LATIN:
        case HB_SCRIPT_CYRILLIC:
        case HB_SCRIPT_GREEK:
            return "";
        case HB_SCRIPT_HAN:
        case HB_SCRIPT_BOPOMOFO: {
            // Ideographs take the reader's glyph forms: simplified, traditional, Japanese or Korean.
            std::string lang = FontLanguage(language);
            bool cjk = lang.rfind("zh", 0) == 0 || lang == "ja" || lang == "ko";
            return cjk ? lang : "zh-cn";
        }
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA:
            return "ja";
        case HB_SCRIPT_HANGUL:
            return "ko";
        case HB_SCRIPT_THAI:
            return "th";
        default:
            return "?";
    }
}

}  // namespace

ShapedText ShapeText(FontSet& fonts, const ShapeRequest& request) {
    ShapedText out;
    out.pixelSize = request.pixelSize;
    int latin = fonts.LatinFace(request.bold);
    if (latin < 0 || request.text.empty()) return out;

    // Itemise by script, take each script's own face, and fall back per character only where that face
    // lacks a glyph; marks and joiners follow their base so clusters never split.
    std::vector<Codepoint> cps = Decode(request.text);
    std::vector<hb_script_t> scriptOf = ResolveScripts(cps);
    std::vector<int> faceOf(cps.size(), latin);
    hb_script_t runScript = HB_SCRIPT_INVALID;
    std::string runLanguage;
    int runFace = latin;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (scriptOf[i] != runScript) {
            runScript = scriptOf[i];
            runLanguage = ScriptLanguage(runScript, request.language);
            runFace = runLanguage.empty()  ? latin
                      : runLanguage == "?" ? -1
                                           : fonts.FaceForLanguage(runLanguage, request.bold);
        }
        uint32_t cp = cps[i].value;
        if (i > 0 && IsMark(cp) && scriptOf[i] == scriptOf[i - 1]) {
            faceOf[i] = faceOf[i - 1];
            continue;
        }
        if (cp < 0x20) {
            faceOf[i] = runFace >= 0 ? runFace : latin;
            continue;
        }
        if (runFace >= 0 && fonts.HasGlyph(runFace, cp)) {
            faceOf[i] = runFace;
            continue;
        }
        const std::string& prefer = runLanguage.empty() || runLanguage == "?" ? request.language : runLanguage;
        int fallback = fonts.FaceForCodepoint(cp, prefer, request.bold);
        if (fallback >= 0)
            faceOf[i] = fallback;
        else
            ++out.missing;
    }

    hb_language_t language = hb_language_from_string(request.language.c_str(), -1);
    hb_buffer_t* buffer = hb_buffer_create();
    float pen = 0.0f;
    for (size_t start = 0; start < cps.size();) {
        size_t end = start;
        while (end < cps.size() && faceOf[end] == faceOf[start] && scriptOf[end] == scriptOf[start]) ++end;
        FontFace& face = fonts.Sized(faceOf[start], request.pixelSize);

        hb_buffer_clear_contents(buffer);
        uint32_t from = cps[start].byte;
        uint32_t to = cps[end - 1].byte + cps[end - 1].size;
        // The whole text goes in as context so that shaping at run edges sees its neighbours.
        hb_buffer_add_utf8(buffer, request.text.data(), static_cast<int>(request.text.size()), from,
                           static_cast<int>(to - from));
        hb_buffer_set_language(buffer, language);
        hb_buffer_set_script(buffer, scriptOf[start]);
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
