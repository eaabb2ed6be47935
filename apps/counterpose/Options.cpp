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

const char* Usage() {
    return "usage: counterpose [--headless] [--data-dir DIR] [--seconds S] [--seed N] [--lang TAG]\n"
           "                   [--events FILE|-] [--verbose] [--script FILE | --autoplay [--levels N]]\n"
           "                   [--level-code CODE] [--ad-fill RATE] [--ad-latency S]\n"
           "                   [--server URL] [--promo-server URL] [--ca-file FILE]\n"
           "                   [--replay FILE] [--clip-on-win FILE] [--has-window] [--help]\n"
           "  --headless        no window: a fixed frame step of 1/60 s\n"
           "  --data-dir DIR    where the save data lives (default $XDG_DATA_HOME/counterpose)\n"
           "  --seconds S       run S seconds of game time, then exit 0\n"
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
           "  --replay FILE     play a recorded run back (every run is recorded in the data folder's replays/,\n"
           "                    the newest 20 kept); it gives the recorded run's events\n"
           "  --clip-on-win FILE save the counter that wins the first level as an MP4 clip (needs GL: headless\n"
           "                    runs draw it offscreen where they can)\n";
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
            o.dataDir = *v;
        } else if (a == "--seconds") {
            auto v = value();
            if (!v) return std::nullopt;
            char* end = nullptr;
            o.seconds = std::strtod(v->c_str(), &end);
            if (end == v->c_str() || *end || o.seconds < 0) {
                error = "--seconds needs a number of seconds, not \"" + *v + "\"";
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
            o.events = *v;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--script") {
            auto v = value();
            if (!v) return std::nullopt;
            o.script = *v;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--levels") {
            auto v = value();
            if (!v) return std::nullopt;
            int levels = 0;
            auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), levels);
            if (ec != std::errc() || p != v->data() + v->size() || levels < 1) {
                error = "--levels needs a whole number of at least 1, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.levels = levels;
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
            char* end = nullptr;
            const double x = std::strtod(v->c_str(), &end);
            const bool fill = a == "--ad-fill";
            if (end == v->c_str() || *end || !std::isfinite(x) || x < 0 || x > (fill ? 1.0 : 600.0)) {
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
        } else if (a == "--replay" || a == "--clip-on-win") {
            auto v = value();
            if (!v) return std::nullopt;
            if (v->empty() || v->size() > 4096) {
                error = a + " needs a file name";
                return std::nullopt;
            }
            (a == "--replay" ? o.replay : o.clipOnWin) = *v;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (!o.script.empty() && o.autoplay) {
        error = "--script and --autoplay exclude each other";
        return std::nullopt;
    }
    if (!o.replay.empty() && (!o.script.empty() || o.autoplay || o.levelCode || o.seed)) {
        error =
            "--replay plays the recorded input, seed and level: it excludes --script, --autoplay, --seed and "
            "--level-code";
        return std::nullopt;
    }
    if (o.levels > 0 && !o.autoplay) {
        error = "--levels needs --autoplay";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
