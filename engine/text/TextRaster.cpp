/*
 * Turns glyphs and shaped text into 8-bit coverage bitmaps. RasterizeText draws each glyph through
 * RenderGlyph, which sets the shared face to the wanted size first, and combines the results
 * around one baseline.
 */
#include "engine/text/TextRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/text/FontSet.h"
#include "engine/text/TextShaper.h"

namespace engine {

int AlphaBitmap::CoveredPixels() const {
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [](uint8_t p) { return p != 0; }));
}

AlphaBitmap RenderGlyph(FontSet& fonts, int face, uint32_t glyph, int pixelSize) {
    AlphaBitmap out;
    if (face < 0 || face >= fonts.FaceCount()) return out;
    FT_Face ft = fonts.Sized(face, pixelSize).face;
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return out;
    if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) return out;
    // This bitmap belongs to the face's glyph slot and is overwritten by the next load, so the
    // pixels are copied out. Rows are pitch bytes apart, which may exceed the width.
    const FT_Bitmap& bm = ft->glyph->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = ft->glyph->bitmap_left;
    out.top = ft->glyph->bitmap_top;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        std::copy_n(bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch, out.width,
                    out.pixels.begin() + static_cast<ptrdiff_t>(y) * out.width);
    return out;
}

AlphaBitmap RasterizeText(FontSet& fonts, const ShapedText& text) {
    AlphaBitmap out;
    // The extra 2 leaves a one-pixel margin on each side: a width of 10.3 gives 11 + 2 = 13.
    out.width = static_cast<int>(std::ceil(text.width)) + 2;
    out.height = static_cast<int>(std::ceil(text.ascent + text.descent)) + 2;
    out.baseline = static_cast<int>(std::ceil(text.ascent)) + 1;
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (const ShapedGlyph& g : text.glyphs) {
        AlphaBitmap bm = RenderGlyph(fonts, g.face, g.glyph, text.pixelSize);
        int ox = static_cast<int>(std::lround(g.x)) + 1 + bm.left;
        // Glyph y points up and rows count down: baseline 14, y 0 and top 12 start at row 2.
        int oy = out.baseline - static_cast<int>(std::lround(g.y)) - bm.top;
        for (int y = 0; y < bm.height; ++y) {
            for (int x = 0; x < bm.width; ++x) {
                int px = ox + x, py = oy + y;
                if (px < 0 || py < 0 || px >= out.width || py >= out.height) continue;
                uint8_t& dst =
                    out.pixels[static_cast<size_t>(py) * static_cast<size_t>(out.width) + static_cast<size_t>(px)];
                // Where glyphs overlap the stronger coverage wins, so nothing can exceed 255 or be
                // erased by a neighbour's blank pixels.
                dst = std::max(dst, bm.At(x, y));
            }
        }
    }
    return out;
}

}  // namespace engine
