/*
 * Reduces a language tag to the short lower-case form used for font lookup, with Chinese split by
 * script and region.
 */
#include "engine/text/FontLanguage.h"

#include <cctype>

namespace engine {

std::string FontLanguage(std::string_view bcp47) {
    std::string lower;
    // Underscores become hyphens, so "zh_TW" also meets the "-tw" test below.
    for (char c : bcp47) lower += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty()) return "en";
    std::string primary = lower.substr(0, lower.find('-'));
    if (primary != "zh") return primary;
    // Chinese picks its script from the script subtag first, then from the region.
    if (lower.find("hant") != std::string::npos) return lower.find("-hk") != std::string::npos ? "zh-hk" : "zh-tw";
    if (lower.find("hans") != std::string::npos) return "zh-cn";
    if (lower.find("-tw") != std::string::npos || lower.find("-mo") != std::string::npos) return "zh-tw";
    if (lower.find("-hk") != std::string::npos) return "zh-hk";
    // Plain "zh" and regions not tested above, such as "zh-SG", end here.
    return "zh-cn";
}

}  // namespace engine
