#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "text/LanguageManage.h"

namespace text_detail {

inline constexpr std::size_t kLanguageCount = 13;

/// One language column: its texts in key order NOWatchAD, RateTitle, RateSure, RateNext, OffLine.
struct LanguageTexts {
    TextLanguage language;
    std::array<std::string_view, 5> texts;
};

/// Every column, one per TextLanguage in any order.
const std::array<LanguageTexts, kLanguageCount>& AllTexts();

}  // namespace text_detail
