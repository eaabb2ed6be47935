/*
 * Turns the command line into an Options value, or into one error text that names the first
 * problem found. ParseOptions walks the arguments once, and small strict parsers check each value
 * as it is read, so text with trailing characters is refused rather than cut short. Rules that
 * involve several options wait until the loop has ended, because the options may come in any
 * order. Numeric fields keep a default outside the accepted range, such as -1 or 0, where later
 * code must tell "not given" from a real value. SafeAreaFor later converts the checked edge insets
 * into the screen's rectangle form.
 */
#include "apps/counterpose/Options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "engine/ui/Screen.h"

namespace app {
namespace {

// 1 << 20 is 1,048,576 bytes, the "1 MB" that the --ca-file error text quotes.
constexpr std::uintmax_t kMaxCaFileBytes = 1u << 20;
constexpr int kMinScreenSide = 64;
// Also the upper bound for each --safe-area inset, which keeps the sums of two insets far from int
// overflow.
constexpr int kMaxScreenSide = 8192;

// Succeeds only when the number fills the whole text: for "12x" from_chars stops at the x and the
// result is false, though `out` already holds 12. Callers must therefore not use `out` after a
// failure. A leading "-" is accepted, so callers check the range themselves; a leading "+", a
// space or a value too big for int is refused.
bool WholeNumber(const std::string& text, int& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && p == text.data() + text.size();
}

// "WxH" with both sides in range.
bool ParseScreen(const std::string& text, int& width, int& height) {
    // Splits at the first lowercase x: "720x1280" gives 720 and 1280. In "720x1280x2" the second
    // part is "1280x2", which WholeNumber refuses. The && chain reads the sides only after both
    // have been parsed.
    const size_t x = text.find('x');
    return x != std::string::npos && WholeNumber(text.substr(0, x), width) && WholeNumber(text.substr(x + 1), height) &&
           width >= kMinScreenSide && width <= kMaxScreenSide && height >= kMinScreenSide && height <= kMaxScreenSide;
}

// "L,T,R,B": four whole numbers of pixels, none negative.
bool ParseInsets(const std::string& text, std::array<int, 4>& insets) {
    size_t start = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The first three numbers must each end at a comma; the fourth takes the rest of the text.
        // "0,80,0,40" gives 0, 80, 0 and 40, "1,2,3" fails for want of a third comma, and in
        // "1,2,3,4,5" the last piece is "4,5", which is no whole number.
        const size_t comma = i < 3 ? text.find(',', start) : text.size();
        if (comma == std::string::npos) return false;
        if (!WholeNumber(text.substr(start, comma - start), insets[i]) || insets[i] < 0 || insets[i] > kMaxScreenSide)
            return false;
        start = comma + 1;
    }
    return true;
}

// An https address with a host and no spaces or control characters.
bool HttpsAddress(const std::string& url) {
    const std::string scheme = "https://";
    if (url.size() <= scheme.size() || url.size() > 2000 || url.compare(0, scheme.size(), scheme) != 0) return false;
    if (url[scheme.size()] == '/') return false;
    // Reading the bytes as unsigned matters: with a signed char, bytes from 0x80 up would be
    // negative and count as control characters.
    for (unsigned char c : url) {
        if (c <= ' ' || c == 0x7f) return false;
    }
    return true;
}

}  // namespace

// Works in two passes: a scan that checks the shape of the text, then from_chars for the value.
// The result goes into a local first, so `out` changes only on full success.
bool ParseDecimal(std::string_view text, double lo, double hi, double& out) {
    // Only digits, one point and an exponent: from_chars alone would take "inf", "nan" and "1e309" (as an error
    // that leaves the value behind), strtod would also take " 5" and "0x10".
    if (text.empty()) return false;
    // A minus sign is stepped over here; a leading plus fails in the scan below. The scan stops at
    // the exponent letter, so "2e3" leaves `at` on the e.
    size_t at = text[0] == '-' ? 1 : 0;
    bool digits = false, point = false;
    for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
        // Only the first point gets in here; a second one, as in "1.2.3", falls through to the
        // refusal.
        if (text[at] == '.' && !point) {
            point = true;
        } else if (text[at] >= '0' && text[at] <= '9') {
            digits = true;
        } else {
            return false;
        }
    }
    // Refuses texts such as "-", "." and "e5", which have no digit before the exponent.
    if (!digits) return false;
    if (at < text.size()) {
        // Steps over the letter and an optional sign, after which at least one digit must follow:
        // "2e" and "2e+" are refused, while "2e+3" passes and becomes 2000.
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        if (at == text.size()) return false;
        for (; at < text.size(); ++at) {
            if (text[at] < '0' || text[at] > '9') return false;
        }
    }
    double value = 0.0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A well-shaped number can still be too large for a double: "1e309" is refused here through
    // ec.
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(value)) return false;
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

// from_chars already refuses spaces, a leading "+" and numbers beyond long long. Both bounds are
// inclusive, and `out` is written only after the range test.
bool ParseWhole(std::string_view text, long long lo, long long hi, long long& out) {
    long long value = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return false;
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

// One string literal joined from adjacent pieces. The limits and defaults it quotes are plain
// text, so a change to kMaxRunSeconds, the ad ranges or the defaults in Options has to be repeated
// here.
const char* Usage() {
    return "usage: counterpose [--headless] [--data-dir DIR] [--seconds S] [--seed N] [--lang TAG]\n"
           "                   [--events FILE|-] [--verbose] [--script FILE | --autoplay [--levels N]]\n"
           "                   [--level-code CODE] [--ad-fill RATE] [--ad-latency S]\n"
           "                   [--server URL] [--promo-server URL] [--ca-file FILE]\n"
           "                   [--assets PATH] [--gles] [--recreate-context-at S] [--screen WxH]\n"
           "                   [--safe-area L,T,R,B] [--replay FILE] [--clip-on-win FILE] [--has-window] [--help]\n"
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
           "                    instead of the source tree\n"
           "  --gles            draw with an OpenGL ES 3.0 context, as a phone does\n"
           "  --recreate-context-at S destroy the window's GL context at game time S and go on with a new one\n"
           "  --screen WxH      the screen in pixels, e.g. 720x1280 or 1440x3200 (default 1080x1920 headless)\n"
           "  --safe-area L,T,R,B pixels of the screen's left, top, right and bottom edges that notches and\n"
           "                    rounded corners take\n"
           "  --replay FILE     play a recorded run back (every run is recorded in the data folder's replays/,\n"
           "                    the newest 20 kept); it gives the recorded run's events\n"
           "  --clip-on-win FILE save the counter that wins the first level as an MP4 clip (needs GL: headless\n"
           "                    runs draw it offscreen where they can)\n";
}

// Expects the arguments without the program name, since args[0] is already read as an option. When
// an option is repeated the last value stands. On failure the partly filled Options is dropped, so
// a helper may leave half-written fields behind.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves `i` onto it, so the loop's own ++i then passes over
        // the value. The value is taken whatever it looks like, which lets "--events -" work. At
        // the end of the list it fills `error` and returns null, so the caller only has to return.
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
            // Parsing goes on after this, so a bad option later on the line still gives an error
            // instead of the help.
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
            // The lower bound of 0 leaves negative values free to mean "not given": RunHeadless
            // picks its own length when seconds is below 0.
            if (!ParseDecimal(*v, 0.0, kMaxRunSeconds, o.seconds)) {
                error = "--seconds needs a number of seconds from 0 to 100000, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            auto v = value();
            if (!v) return std::nullopt;
            // Covers the full unsigned range; from_chars takes no minus sign for an unsigned type,
            // so "-1" is refused. A seed of 0 is a real seed, because the optional records that
            // one was given.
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
            // An empty name would look the same as no --events at all, because PrepareRun opens
            // the file only when the name is not empty.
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
            // An empty name would otherwise pass for "no script", and the run would start without
            // one.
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
            // The upper bound fits an int, so the cast below loses nothing, and the lower bound of
            // 1 lets `levels > 0` mean that the option was given.
            if (!ParseWhole(*v, 1, 1000000, levels)) {
                error = "--levels needs a whole number from 1 to 1000000, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.levels = static_cast<int>(levels);
        } else if (a == "--level-code") {
            auto v = value();
            if (!v) return std::nullopt;
            // By the formula in the usage text, 3021 stands for type 3, action 2, scenery 1. Only
            // the number's form is checked here, not whether such a level exists. Code 0 still
            // counts as given, because the field is an optional.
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
            // Both options share the parsing and differ in the upper bound, the error text and the
            // field that receives the value.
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
            // back() has a character to read because HttpsAddress has already refused an empty
            // text. The slash is required of the game server's base address but not of the
            // promotion endpoint.
            if (a == "--server" && v->back() != '/') {
                error = "--server needs a base address ending in \"/\", not \"" + *v + "\"";
                return std::nullopt;
            }
            (a == "--server" ? o.server : o.promoServer) = *v;
        } else if (a == "--ca-file") {
            auto v = value();
            if (!v) return std::nullopt;
            std::error_code ec;
            // The error_code overload reports a missing file through `ec` instead of throwing. The
            // test below must read `ec` before is_regular_file, which writes to the same variable.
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
        } else if (a == "--gles") {
            o.gles = true;
        } else if (a == "--recreate-context-at") {
            auto v = value();
            if (!v) return std::nullopt;
            // Times start at 0, so the default of -1 keeps its meaning of "never".
            if (!ParseDecimal(*v, 0.0, 100000.0, o.recreateContextAt)) {
                error = "--recreate-context-at needs a game time in seconds, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--screen") {
            auto v = value();
            if (!v) return std::nullopt;
            // Accepted sides are at least kMinScreenSide, so 0 in these fields still means that no
            // --screen was given.
            if (!ParseScreen(*v, o.screenWidth, o.screenHeight)) {
                error = "--screen needs WIDTHxHEIGHT, each from " + std::to_string(kMinScreenSide) + " to " +
                        std::to_string(kMaxScreenSide) + " pixels, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--safe-area") {
            auto v = value();
            if (!v) return std::nullopt;
            // Only the form and each number's range are checked here; whether the insets fit the
            // screen is tested after the loop, since --screen may come later.
            if (!ParseInsets(*v, o.safeInsets)) {
                error = "--safe-area needs LEFT,TOP,RIGHT,BOTTOM in whole pixels, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--replay" || a == "--clip-on-win") {
            auto v = value();
            if (!v) return std::nullopt;
            if (v->empty() || v->size() > 4096) {
                error = a + " needs a file name";
                return std::nullopt;
            }
            (a == "--replay" ? o.replay : o.clipOnWin) = *v;
        } else {
            // An argument without dashes ends up here too, as no positional arguments are taken.
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    // Both would drive the same pointer.
    if (!o.script.empty() && o.autoplay) {
        error = "--script and --autoplay exclude each other";
        return std::nullopt;
    }
    // The fallback matches the one RunHeadless uses, so without --screen the insets are checked
    // against the headless default size.
    const int w = o.screenWidth > 0 ? o.screenWidth : engine::Screen::kHeadlessWidth;
    const int h = o.screenHeight > 0 ? o.screenHeight : engine::Screen::kHeadlessHeight;
    const auto& in = o.safeInsets;
    // Left plus right is compared with the width and top plus bottom with the height. On a
    // 720x1280 screen, "0,700,0,600" takes 1300 rows and is refused. Using >= keeps at least one
    // pixel in each direction.
    if (in[0] + in[2] >= w || in[1] + in[3] >= h) {
        error = "--safe-area leaves nothing of a " + std::to_string(w) + "x" + std::to_string(h) + " screen";
        return std::nullopt;
    }
    // The seed and level code are tested for presence, not value, so "--seed 0" conflicts with
    // --replay as well.
    if (!o.replay.empty() && (!o.script.empty() || o.autoplay || o.levelCode || o.seed)) {
        error =
            "--replay plays the recorded input, seed and level: it excludes --script, --autoplay, --seed and "
            "--level-code";
        return std::nullopt;
    }
    // Checked after the loop so that --levels may come before --autoplay.
    if (o.levels > 0 && !o.autoplay) {
        error = "--levels needs --autoplay";
        return std::nullopt;
    }
    return o;
}

// The insets run left, top, right, bottom from the top-left, but the result counts y from the
// bottom, so y is the bottom inset. With "0,80,0,40" on 1080x1920 the result is x 0, y 40, width
// 1080, height 1800.
glm::vec4 Options::SafeAreaFor(int width, int height) const {
    const auto& in = safeInsets;
    return {static_cast<float>(in[0]), static_cast<float>(in[3]), static_cast<float>(width - in[0] - in[2]),
            static_cast<float>(height - in[1] - in[3])};
}

}  // namespace app
