/*
 * Checks the build's ad ids by shape alone. AdIdProblems pairs each id with a label and the
 * separator its kind needs, and IsAdIdForm then tests prefix, length, digits and separator. Each
 * id that fails adds one line, in the order of the table.
 */
#include "ads/AdUnitIds.h"

namespace {

constexpr std::string_view kPrefix = "ca-app-pub-";

bool Digits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return !text.empty();
}

}  // namespace

bool IsAdIdForm(std::string_view id, char separator) {
    // The exact length, 11 + 16 + 1 + 10 = 38, is tested first. That leaves 27 characters in
    // `rest`, so index 16 and the ten digits from index 17 exist.
    if (id.size() != kPrefix.size() + 16 + 1 + 10 || id.substr(0, kPrefix.size()) != kPrefix) return false;
    std::string_view rest = id.substr(kPrefix.size());
    return Digits(rest.substr(0, 16)) && rest[16] == separator && Digits(rest.substr(17));
}

std::vector<std::string> AdIdProblems(std::string_view appID, std::string_view bannerID,
                                      std::string_view interstitialID, std::string_view videoID,
                                      std::string_view openApp) {
    struct Id {
        const char* what;
        std::string_view value;
        char separator;
    };
    const Id ids[] = {{"application id", appID, '~'},
                      {"banner unit id", bannerID, '/'},
                      {"interstitial unit id", interstitialID, '/'},
                      {"rewarded unit id", videoID, '/'},
                      {"app-open unit id", openApp, '/'}};
    std::vector<std::string> lines;
    for (const Id& id : ids) {
        if (IsAdIdForm(id.value, id.separator)) continue;
        lines.push_back(std::string("AD: the ") + id.what + " \"" + std::string(id.value) +
                        "\" is not of the form ca-app-pub-<16 digits>" + id.separator + "<10 digits>");
    }
    return lines;
}
