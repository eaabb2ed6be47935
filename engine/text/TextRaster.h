#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class FontSet;
struct ShapedText;

/// An 8-bit coverage image, rows top to bottom.
struct AlphaBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    /// Row of the baseline (AlphaBitmap of a text) or pixels from the bitmap's left edge to the pen
    /// (left) and from the baseline up to its top row (top) for a single glyph.
    int baseline = 0;
    int left = 0;
    int top = 0;

    uint8_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    /// Number of pixels with any coverage.
    int CoveredPixels() const;
};

/// One glyph rendered anti-aliased by FreeType at `pixelSize` (empty for blanks such as spaces).
AlphaBitmap RenderGlyph(FontSet& fonts, int face, uint32_t glyph, int pixelSize);

/// A whole shaped line drawn into one bitmap (CPU only: tests and tools see what the GPU would draw).
AlphaBitmap RasterizeText(FontSet& fonts, const ShapedText& text);

}  // namespace engine
