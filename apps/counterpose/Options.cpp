#include "apps/counterpose/Options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace app {
namespace {

constexpr std::uintmax_t kMaxCaFileBytes = 1u << 20;

// An https address with a host and no spaces or control characters.
bool HttpsAddress(const std::string& url) {
    const std::string scheme = "https://";
    if (url.size() <= scheme.size() || url.size() > 2000 || url.compare(0, scheme.size(), scheme) != 0) return false;
    if (url[scheme.size()] == '/') return false;
    for (unsigned char c : url) {
        if (c <= ' ' || c == 0x7f) return false;
    }
    return true;
}

}  // namespace

bool ParseDecimal(std::string_view text, double lo, double hi, double& out) {
    // Only digits, one point and an exponent: from_chars alone would take "inf", "nan" and "1e309" (as an error
    // that leaves the value behind), strtod would also take " 5" and "0x10".
    if (text.empty()) return false;
    size_t at = text[0] == '-' ? 1 : 0;
    bool digits = false, point = false;
    for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
        if (text[at] == '.' && !point) {
            point = true;
        } else if (text[at] >= '0' && text[at] <= '9') {
            digits = true;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    if (at < text.size()) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        if (at == text.size()) return false;
        for (; at < text.size(); ++at) {
            if (text[at] < '0' || text[at] > '9') return false;
        }
    }
    double value = 0.0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(value)) return false;
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

bool ParseWhole(std::string_view text, long long lo, long long hi, long long& out) {
    long long value = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return false;
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

const char* Usage() {
    return "usage: counterpose [--headless] [--data-dir DIR] [--seconds S] [--seed N] [--lang TAG]\n"
           "                   [--events FILE|-] [--verbose] [--script FILE | --autoplay [--levels N]]\n"
           "                   [--level-code CODE] [--ad-fill RATE] [--ad-latency S]\n"
           "                   [--server URL] [--promo-server URL] [--ca-file FILE]\n"
           "                   [--assets PATH] [--has-window] [--help]\n"
           "  --headless        no window: a fixed frame step of 1/60 s\n"
           "  --data-dir DIR    where the save data lives (default $XDG_DATA_HOME/counterpose)\n"
           "  --seconds S       run S seconds of game time (at most 100000), then exit 0\n"
           "  --seed N          seed every random draw (reproducible runs)\n"
           "  --lang TAG        device language override, e.g. zh-Hant, ru, th\n"
           "  --events FILE|-   write what happens as JSON Lines (\"-\": standard output)\n"
           "  --verbose         print the log on stderr too (it always goes to counterpose.log in the data\n"
           "                    folder)\n"
           "  --script FILE     drive the pointer from FILE: wait S, wait-for EVENT, press X Y, move DX DY [S],\n"
           "                    release, tap X Y (X Y or @help @hand @foot @next @skip @vibration @sound)\n"
           "  --autoplay        a bot plays through the pointer, as a person would\n"
           "  --levels N        with --autoplay: stop after N levels\n"
           "  --level-code CODE stage level CODE (type * 1000 + action * 10 + scenery) as the first level\n"
           "  --ad-fill RATE    share of ad requests the desktop ad network fills, 0 to 1 (default 1)\n"
           "  --ad-latency S    seconds the desktop ad network takes to answer, 0 to 600 (default 0.5)\n"
           "  --server URL      the game server's base address, https://... ending in \"/\" (e.g. make devserver's)\n"
           "  --promo-server URL the promotion endpoint, https://...\n"
           "  --ca-file FILE    trust the certificates in FILE (PEM) instead of the system's, e.g. the devserver's\n"
           "                    ca.pem; certificates are always checked\n"
           "  --assets PATH     read the assets from PATH, a packed archive (build/assets.zip) or its folder\n"
           "                    (build/assets-pack), or FILE!/FOLDER inside an archive (the APK's base.apk!/assets),\n"
           "                    instead of the source tree\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--has-window") {
            o.hasWindowQuery = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--data-dir") {
            auto v = value();
            if (!v) return std::nullopt;
            if (v->empty()) {
                // An empty folder name would quietly mean the player's real save folder.
                error = "--data-dir needs a folder, not an empty text";
                return std::nullopt;
            }
            o.dataDir = *v;
        } else if (a == "--seconds") {
            auto v = value();
            if (!v) return std::nullopt;
            if (!ParseDecimal(*v, 0.0, kMaxRunSeconds, o.seconds)) {
                error = "--seconds needs a number of seconds from 0 to 100000, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            auto v = value();
            if (!v) return std::nullopt;
            unsigned long long seed = 0;
            auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), seed);
            if (ec != std::errc() || p != v->data() + v->size()) {
                error = "--seed needs a whole number, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.seed = seed;
        } else if (a == "--lang") {
            auto v = value();
            if (!v) return std::nullopt;
            o.lang = *v;
        } else if (a == "--events") {
            auto v = value();
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--events needs a file or \"-\", not an empty text";
                return std::nullopt;
            }
            o.events = *v;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--script") {
            auto v = value();
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--script needs a file, not an empty text";
                return std::nullopt;
            }
            o.script = *v;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--levels") {
            auto v = value();
            if (!v) return std::nullopt;
            long long levels = 0;
            if (!ParseWhole(*v, 1, 1000000, levels)) {
                error = "--levels needs a whole number from 1 to 1000000, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.levels = static_cast<int>(levels);
        } else if (a == "--level-code") {
            auto v = value();
            if (!v) return std::nullopt;
            int code = 0;
            auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), code);
            if (ec != std::errc() || p != v->data() + v->size()) {
                error = "--level-code needs a whole number, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.levelCode = code;
        } else if (a == "--ad-fill" || a == "--ad-latency") {
            auto v = value();
            if (!v) return std::nullopt;
            const bool fill = a == "--ad-fill";
            double x = 0.0;
            if (!ParseDecimal(*v, 0.0, fill ? 1.0 : 600.0, x)) {
                error =
                    a + (fill ? " needs a share from 0 to 1" : " needs seconds from 0 to 600") + ", not \"" + *v + "\"";
                return std::nullopt;
            }
            (fill ? o.adFill : o.adLatency) = x;
        } else if (a == "--server" || a == "--promo-server") {
            auto v = value();
            if (!v) return std::nullopt;
            if (!HttpsAddress(*v)) {
                error = a + " needs an https:// address of at most 2000 characters, not \"" + *v + "\"";
                return std::nullopt;
            }
            if (a == "--server" && v->back() != '/') {
                error = "--server needs a base address ending in \"/\", not \"" + *v + "\"";
                return std::nullopt;
            }
            (a == "--server" ? o.server : o.promoServer) = *v;
        } else if (a == "--ca-file") {
            auto v = value();
            if (!v) return std::nullopt;
            std::error_code ec;
            const auto size = std::filesystem::file_size(*v, ec);
            if (ec || !std::filesystem::is_regular_file(*v, ec) || size == 0 || size > kMaxCaFileBytes) {
                error = "--ca-file needs a readable PEM file of at most 1 MB, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.caFile = *v;
        } else if (a == "--assets") {
            auto v = value();
            if (!v) return std::nullopt;
            if (v->empty() || v->size() > 4096) {
                error = "--assets needs the path of an assets folder or archive";
                return std::nullopt;
            }
            o.assets = *v;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (!o.script.empty() && o.autoplay) {
        error = "--script and --autoplay exclude each other";
        return std::nullopt;
    }
    if (o.levels > 0 && !o.autoplay) {
        error = "--levels needs --autoplay";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
