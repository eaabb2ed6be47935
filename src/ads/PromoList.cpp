/*
 * Turns promotion data into a list of games, each with a local video path. ReadPromoData decodes
 * the Base64, parses the JSON and filters the entries, taking each local file name from
 * PromoFileName. Data that can't be read gives no list, while a single bad entry is only skipped.
 * The other functions match a video path to a built-in clip and check package names.
 */
#include "ads/PromoList.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetFS.h"
#include "engine/core/Log.h"
#include "util/Tools.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A text member, or "" when absent or not a text (outside data never stops the list).
std::string Member(const nlohmann::json& element, const char* key) {
    auto it = element.find(key);
    return it != element.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string PromoFileName(std::string_view url) {
    // The query goes before the slash search, since it may hold slashes itself: "v/a.mp4?r=/b"
    // gives "a.mp4", not "b".
    if (auto cut = url.find_first_of("?#"); cut != std::string_view::npos) url = url.substr(0, cut);
    if (auto slash = url.rfind('/'); slash != std::string_view::npos) url = url.substr(slash + 1);
    if (url.empty() || url.size() > 128 || url.front() == '.') return "";
    for (char c : url) {
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '.' && c != '_' && c != '-') return "";
    }
    return std::string(url);
}

std::string PromoClipName(std::string_view path) {
    if (auto slash = path.find_last_of("/\\"); slash != std::string_view::npos) path = path.substr(slash + 1);
    // Without a dot, find returns npos and the whole name stays; "v/clip.hd.mp4" gives "clip".
    return std::string(path.substr(0, path.find('.')));
}

std::string PromoBuiltInClip(const std::string& clipFolder, std::string_view videoPath) {
    const std::string name = PromoClipName(videoPath);
    if (clipFolder.empty() || name.empty()) return "";
    std::string clip = clipFolder + "/" + name + ".mp4";
    // The video decoder opens files itself: a packed clip comes out as a file of its own.
    auto file = engine::assets::LocalFile(clip);
    return file ? file.Value() : "";
}

bool IsValidPackageName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    int segments = 0;
    std::size_t start = 0;
    // `<=` gives a trailing dot one more pass: in "a.b." start reaches 4, the segment is empty and
    // the name is refused. Without that dot, start ends at size + 1 and the loop stops.
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view segment = name.substr(start, end - start);
        if (segment.empty() || !IsAsciiLetter(segment.front())) return false;
        for (char c : segment) {
            if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_') return false;
        }
        ++segments;
        start = end + 1;
    }
    return segments >= 2;
}

std::optional<PromoList> ReadPromoData(std::string_view base64, const std::string& dataFolder) {
    // Measured on the encoded text, before any decoding work is done.
    if (base64.size() > kMaxPromoDataBytes) {
        engine::Log("promotion data: over " + std::to_string(kMaxPromoDataBytes) + " bytes");
        return std::nullopt;
    }
    std::optional<std::string> text = Tools::Base64Decode(base64);
    if (!text) {
        engine::Log("promotion data: not valid Base64");
        return std::nullopt;
    }
    // With exceptions turned off by the last argument, bad JSON comes back as a discarded value,
    // tested next.
    nlohmann::json root = nlohmann::json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        engine::Log("promotion data: not a JSON object");
        return std::nullopt;
    }
    PromoList list;
    auto state = root.find("State");
    auto data = root.find("data");
    // "State" must be the text "0"; a number 0 also gives the empty list.
    if (state == root.end() || !state->is_string() || *state != "0" || data == root.end() || !data->is_array()) {
        return list;
    }
    for (const nlohmann::json& element : *data) {
        if (!element.is_object()) continue;
        const std::string url = Member(element, "URL");
        if (url.find(".mp4") == std::string::npos) continue;
        // Only accepted entries count towards the limit, so skipped ones take no place.
        if (list.adList.size() == kMaxPromoEntries) {
            engine::Log("promotion data: games after the first " + std::to_string(kMaxPromoEntries) + " left out");
            break;
        }
        const std::string file = url.size() <= kMaxPromoUrlBytes ? PromoFileName(url) : std::string();
        if (file.empty()) {
            engine::Log("promotion data: skipped an entry whose video address has no plain file name");
            continue;
        }
        // Both vectors grow together here, which keeps adList[i] and urls[i] on the same game.
        // `file` holds no slash, so the path stays directly under dataFolder.
        list.adList.push_back({.GameName = Member(element, "GameName"),
                               .StoreApp = Member(element, "PackageID"),
                               .ADWord = Member(element, "ADWord"),
                               .ADVideo = dataFolder + "/" + file});
        list.urls.push_back(url);
    }
    return list;
}
