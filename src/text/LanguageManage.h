#pragma once

#include <string>
#include <string_view>

/// The languages the message texts come in; every other language reads English.
enum class TextLanguage {
    English,
    ChineseSimplified,
    ChineseTraditional,
    Russian,
    Indonesian,
    Turkish,
    German,
    Japanese,
    French,
    Thai,
    Portuguese,
    Vietnamese,
    Korean,
};

/// The game's message texts (ads, rating, connectivity) in thirteen languages. A static lookup with no
/// state: the device language is read on every call.
class LanguageManage {
public:
    LanguageManage() = delete;

    /// The text for `Key` ("NOWatchAD", "RateTitle", "RateSure", "RateNext", "OffLine"; exact, case
    /// sensitive) in the device's language; any other key gives "".
    static std::string GetLanguageByKey(std::string_view Key);
    /// The same for an explicit language tag instead of the device's.
    static std::string GetLanguageByKeyFor(std::string_view key, std::string_view languageTag);
    /// The text column for a language tag: BCP 47 ("zh-Hant-TW", "pt-BR") or POSIX ("zh_TW.UTF-8"), any
    /// case. Chinese reads Traditional with the Hant script or the regions TW, HK and MO, else Simplified.
    static TextLanguage LanguageOfTag(std::string_view languageTag);
    /// The text for `key` in one language column ("" for an unknown key). Points into static storage.
    static std::string_view TextFor(TextLanguage language, std::string_view key);

    /// The play screen's labels that the device language replaces: "Next", "Help" and "Skip" in the
    /// two Chinese scripts; "" for every other language, which keeps the labels the screen was built with.
    static std::string_view PanelLabel(TextLanguage language, std::string_view label);
};
