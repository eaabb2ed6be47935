/*
 * Renders glyphs on demand and packs them left to right in shelves on one square texture. When no
 * shelf is left, Reset empties everything, so a reference from Get and its coordinates hold only
 * while Generation() is unchanged.
 */
#include "engine/text/GlyphAtlas.h"

#include <algorithm>

#include "engine/text/TextRaster.h"

namespace engine {

GlyphAtlas::GlyphAtlas(int size) : size_(size) { Reset(); }

void GlyphAtlas::Reset() {
    pixels_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_), 0);
    glyphs_.clear();
    shelfX_ = 1;
    shelfY_ = 1;
    shelfHeight_ = 0;
    dirty_ = true;
    ++generation_;
}

const AtlasGlyph& GlyphAtlas::Get(FontSet& fonts, int face, uint32_t glyph, int pixelSize) {
    // Face, size and glyph take separate bits: face 1, size 32, glyph 5 gives 0x0001002000000005.
    uint64_t key =
        (static_cast<uint64_t>(face & 0xFFFF) << 48) | (static_cast<uint64_t>(pixelSize & 0xFFFF) << 32) | glyph;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    AlphaBitmap bm = RenderGlyph(fonts, face, glyph, pixelSize);
    AtlasGlyph entry{.width = bm.width, .height = bm.height, .left = bm.left, .top = bm.top};
    if (bm.width > 0 && bm.height > 0) {
        // Also guarantees that the retry after Reset fits, so Get recurses at most once.
        if (bm.width + 2 > size_ || bm.height + 2 > size_) return glyphs_[key] = AtlasGlyph{};
        // One texel of padding keeps bilinear sampling from bleeding between neighbours.
        if (shelfX_ + bm.width + 1 > size_) {
            // With size_ 1024 and shelfX_ 1000, a glyph 30 wide needs 1031, so a new shelf starts
            // below the tallest glyph of this one.
            shelfX_ = 1;
            shelfY_ += shelfHeight_ + 1;
            shelfHeight_ = 0;
        }
        if (shelfY_ + bm.height + 1 > size_) {
            Reset();
            return Get(fonts, face, glyph, pixelSize);
        }
        entry.x = shelfX_;
        entry.y = shelfY_;
        for (int y = 0; y < bm.height; ++y)
            std::copy_n(bm.pixels.begin() + static_cast<ptrdiff_t>(y) * bm.width, bm.width,
                        pixels_.begin() + static_cast<ptrdiff_t>(shelfY_ + y) * size_ + shelfX_);
        shelfX_ += bm.width + 1;
        shelfHeight_ = std::max(shelfHeight_, bm.height);
        dirty_ = true;
    }
    return glyphs_[key] = entry;
}

}  // namespace engine
