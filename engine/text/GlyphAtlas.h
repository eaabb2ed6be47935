#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class FontSet;

/// Where a glyph sits in the atlas and how to place it (pixels; y up from the baseline).
struct AtlasGlyph {
    int x = 0, y = 0;           ///< top-left texel in the atlas
    int width = 0, height = 0;  ///< zero for blanks
    int left = 0, top = 0;      ///< bitmap offset from the pen: right, and up to the top row
};

/// A CPU-side single-channel glyph atlas packed in shelves. The renderer uploads Pixels() when
/// Dirty() and clears the flag; when the atlas fills up it starts over (Generation() changes), which
/// costs one re-upload and is rare with the game's few texts.
class GlyphAtlas {
public:
    explicit GlyphAtlas(int size = 1024);

    /// The glyph, rendered and packed on first use. Never null: a glyph that does not fit even in an
    /// empty atlas comes back empty.
    const AtlasGlyph& Get(FontSet& fonts, int face, uint32_t glyph, int pixelSize);

    int Size() const { return size_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    bool Dirty() const { return dirty_; }
    void ClearDirty() { dirty_ = false; }
    int Generation() const { return generation_; }
    size_t GlyphCount() const { return glyphs_.size(); }

private:
    void Reset();

    int size_;
    std::vector<uint8_t> pixels_;
    std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    bool dirty_ = true;
    int generation_ = 0;
};

}  // namespace engine
