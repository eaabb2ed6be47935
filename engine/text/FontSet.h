#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;
struct _FcConfig;

namespace engine {

/// One loaded font face: FreeType for outlines and bitmaps, HarfBuzz for shaping. Owned by a FontSet.
struct FontFace {
    std::string file;
    int index = 0;       ///< face index inside a collection (.ttc)
    std::string family;  ///< the family name the font file gives
    FT_FaceRec_* face = nullptr;
    hb_font_t* hbFont = nullptr;
    int pixelSize = 0;  ///< the size the face is set to now
};

/// The fonts fontconfig finds, loaded on first use and kept. One per renderer; not thread-safe (nothing
/// in the engine is).
///
/// Where they come from: the system's fontconfig setup on the desktop; a font folder where there is no
/// such setup (Android: /system/fonts), or when "CP_FONT_DIR" names one. A folder is scanned into a
/// configuration of its own with the generic sans-serif families of a phone (Roboto, Noto Sans and its
/// CJK and Thai faces); its scan is cached only in the given cache folder ("CP_FONT_CACHE_DIR", on
/// Android the app's cache under $TMPDIR), never in the system's or the user's cache.
class FontSet {
public:
    /// The folder the platform or "CP_FONT_DIR" names, else the system's setup.
    FontSet();
    /// Only the fonts in `fontFolder` ("" for the system's setup), the scan cached in `cacheFolder`
    /// ("" for none).
    explicit FontSet(const std::string& fontFolder, const std::string& cacheFolder = "");
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    /// False when FreeType or fontconfig could not start (or the font folder could not be read); every
    /// lookup then fails.
    bool Ok() const { return library_ != nullptr; }
    /// The font folder in use, "" for the system's setup.
    const std::string& Folder() const { return folder_; }

    /// The folder a default FontSet reads: "CP_FONT_DIR", else the platform's ("" on the desktop).
    static std::string DefaultFolder();

    /// The face for text in `language` (a BCP 47 tag), bold or regular; -1 when no font is found.
    int FaceForLanguage(const std::string& language, bool bold);
    /// The face for Latin, Greek and Cyrillic text in every language (the one English text gets).
    int LatinFace(bool bold) { return FaceForLanguage("en", bold); }
    /// A face that has a glyph for `codepoint`, preferring fonts for `language`; -1 when none does.
    int FaceForCodepoint(uint32_t codepoint, const std::string& language, bool bold);
    /// Whether face `faceId` has a glyph for `codepoint`.
    bool HasGlyph(int faceId, uint32_t codepoint) const;

    /// The face with its FreeType size set to `pixelSize` (HarfBuzz follows it).
    FontFace& Sized(int faceId, int pixelSize);
    const FontFace& Face(int faceId) const { return *faces_[static_cast<size_t>(faceId)]; }
    int FaceCount() const { return static_cast<int>(faces_.size()); }

private:
    int Load(const std::string& file, int index);
    int Match(const std::string& language, bool bold, uint32_t codepoint);

    FT_LibraryRec_* library_ = nullptr;
    _FcConfig* config_ = nullptr;  // the folder's own configuration; null for the system's
    std::string folder_;
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::unordered_map<std::string, int> byFile_;     // "file#index" -> face
    std::unordered_map<std::string, int> byRequest_;  // "lang|bold|codepoint" -> face or -1
};

}  // namespace engine
