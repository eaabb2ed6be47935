#pragma once

#include <string>
#include <string_view>

namespace engine {

/// A language tag the way fontconfig and HarfBuzz want it: "zh-Hans", "zh-CN" and "zh" become "zh-cn";
/// "zh-Hant", "zh-TW" become "zh-tw" ("zh-HK" stays "zh-hk"); other tags keep their primary subtag
/// in lower case ("pt-BR" -> "pt"). An empty tag reads as "en".
std::string FontLanguage(std::string_view bcp47);

}  // namespace engine
