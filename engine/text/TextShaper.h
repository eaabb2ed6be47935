#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FontSet;

/// One positioned glyph of a shaped line. Positions are pixels with y up from the baseline.
struct ShapedGlyph {
    int face = -1;         ///< face id in the FontSet
    uint32_t glyph = 0;    ///< glyph index in that face
    uint32_t cluster = 0;  ///< byte offset of the first character it came from
    float x = 0.0f;        ///< pen position plus the glyph's offset
    float y = 0.0f;
    float advance = 0.0f;
};

/// A single shaped line of text.
struct ShapedText {
    std::vector<ShapedGlyph> glyphs;
    float width = 0.0f;    ///< sum of advances, pixels
    float ascent = 0.0f;   ///< above the baseline, pixels (the tallest face used)
    float descent = 0.0f;  ///< below the baseline, positive pixels
    int pixelSize = 0;
    int missing = 0;  ///< characters no font could show (drawn as the first font's .notdef)
};

/// What to shape: UTF-8 text (one line; '\n' is not a break here), its language, size and weight.
struct ShapeRequest {
    std::string text;
    std::string language = "en";
    int pixelSize = 32;
    bool bold = false;
};

/// Shapes `request` with HarfBuzz. The text is itemised by script (spaces, digits and punctuation join
/// the run around them) and each run takes its script's face: Latin, Greek and Cyrillic the one Latin
/// face whatever the language, Han the CJK face of the language's glyph forms, kana Japanese, Hangul
/// Korean, Thai the Thai face; fontconfig fallbacks cover characters a face lacks, and combining marks
/// stay with their base. Each run is shaped with its script and the language. Returns an empty text
/// when no font exists.
ShapedText ShapeText(FontSet& fonts, const ShapeRequest& request);

}  // namespace engine
