/*
 * Turns a language tag into a text column and a key into a position, and returns the text where
 * the two meet. The tag is first cut, lowercased and given hyphens, so that later steps can
 * compare subtags exactly. Chinese takes its own route because script or region decides its
 * column, while other languages go by the first subtag alone. An unknown language falls back to
 * English, but an unknown key gives an empty text.
 */
#include "text/LanguageManage.h"

#include <array>
#include <cctype>
#include <string>

#include "engine/platform/Device.h"
#include "text/LanguageTexts.h"

namespace {

// A key's place here is its index into the texts of a column, so both orders must change together:
// "RateNext" is at 3 and reads texts[3].
constexpr std::array<std::string_view, 5> kKeys = {"NOWatchAD", "RateTitle", "RateSure", "RateNext", "OffLine"};

std::string Lower(std::string_view text) {
    std::string out(text);
    // Without the cast, a byte above 127 would be negative where char is signed, and std::tolower
    // is undefined for such values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The next subtag of a normalised tag, advancing `rest` past it and its separator.
std::string_view NextSubtag(std::string_view& rest) {
    const std::size_t end = rest.find('-');
    // With no separator left, `end` is npos: the subtag is the whole remainder and `rest` becomes
    // empty, which ends the caller's loop.
    const std::string_view subtag = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return subtag;
}

TextLanguage ChineseColumn(std::string_view subtags) {
    // A script subtag decides; without one the region does (Taiwan, Hong Kong, Macau write Traditional).
    bool traditionalRegion = false;
    while (!subtags.empty()) {
        const std::string_view subtag = NextSubtag(subtags);
        if (subtag == "hant") return TextLanguage::ChineseTraditional;
        if (subtag == "hans") return TextLanguage::ChineseSimplified;
        // The region is only remembered, because a script subtag further on still overrules it:
        // "hk-hans" gives Simplified, "hk" alone Traditional.
        if (subtag == "tw" || subtag == "hk" || subtag == "mo") traditionalRegion = true;
    }
    return traditionalRegion ? TextLanguage::ChineseTraditional : TextLanguage::ChineseSimplified;
}

}  // namespace

TextLanguage LanguageManage::LanguageOfTag(std::string_view languageTag) {
    // POSIX locales carry an encoding (".UTF-8") and a modifier ("@euro") that say nothing of the language.
    const std::size_t cut = languageTag.find_first_of(".@");
    // `rest` and `primary` are views into this string, so it must outlive them. "pt_BR.UTF-8"
    // becomes "pt-br" and matches on "pt".
    std::string tag = Lower(languageTag.substr(0, cut));
    for (char& c : tag) {
        if (c == '_') c = '-';
    }
    std::string_view rest = tag;
    const std::string_view primary = NextSubtag(rest);

    if (primary == "zh") return ChineseColumn(rest);
    struct Entry {
        std::string_view code;
        TextLanguage language;
    };
    static constexpr Entry kOwnColumns[] = {
        {"ru", TextLanguage::Russian},    {"id", TextLanguage::Indonesian}, {"in", TextLanguage::Indonesian},
        {"tr", TextLanguage::Turkish},    {"de", TextLanguage::German},     {"ja", TextLanguage::Japanese},
        {"fr", TextLanguage::French},     {"th", TextLanguage::Thai},       {"pt", TextLanguage::Portuguese},
        {"vi", TextLanguage::Vietnamese}, {"ko", TextLanguage::Korean},
    };
    for (const Entry& entry : kOwnColumns) {
        if (primary == entry.code) return entry.language;
    }
    return TextLanguage::English;
}

std::string_view LanguageManage::TextFor(TextLanguage language, std::string_view key) {
    // The size of kKeys stands for "not found", and the check after the loop keeps it from being
    // used as an index.
    std::size_t index = kKeys.size();
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (kKeys[i] == key) index = i;
    }
    if (index == kKeys.size()) return {};
    for (const text_detail::LanguageTexts& column : text_detail::AllTexts()) {
        if (column.language == language) return column.texts[index];
    }
    return {};
}

std::string LanguageManage::GetLanguageByKeyFor(std::string_view key, std::string_view languageTag) {
    return std::string(TextFor(LanguageOfTag(languageTag), key));
}

std::string LanguageManage::GetLanguageByKey(std::string_view Key) {
    return GetLanguageByKeyFor(Key, engine::Device::SystemLanguage());
}

// An empty result means either an unknown label or a language other than Chinese; the caller can't
// tell which.
std::string_view LanguageManage::PanelLabel(TextLanguage language, std::string_view label) {
    struct Row {
        std::string_view label, simplified, traditional;
    };
    static constexpr Row kRows[] = {
        {"Next", "继续", "繼續"},
        {"Help", "帮助他！", "幫助他！"},
        {"Skip", "跳过", "跳過"},
    };
    for (const Row& row : kRows) {
        if (row.label != label) continue;
        if (language == TextLanguage::ChineseSimplified) return row.simplified;
        if (language == TextLanguage::ChineseTraditional) return row.traditional;
        return {};
    }
    return {};
}
