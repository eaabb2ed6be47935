#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace app {

/// The command line of `counterpose`.
struct Options {
    bool headless = false;
    bool hasWindowQuery = false;  ///< --has-window: exit 0 when this build can open a window
    std::string dataDir;          ///< empty: $XDG_DATA_HOME/counterpose
    double seconds = -1;          ///< game seconds to run; < 0: until closed (window) or 30 (headless)
    std::optional<unsigned long long> seed;
    std::string lang;
    std::string events;            ///< JSON Lines file, "-" for stdout
    bool verbose = false;          ///< --verbose: log lines on stderr too, not only in the data folder's log file
    std::string script;            ///< --script FILE: drive the pointer from a script
    bool autoplay = false;         ///< --autoplay: a bot plays through the pointer
    int levels = -1;               ///< --levels N: autoplay stops after N levels (< 0: runs for the seconds)
    std::optional<int> levelCode;  ///< --level-code CODE: stage this level code first (after the hub starts)
    double adFill = 1.0;           ///< --ad-fill RATE: the simulated ad network fills this share of requests
    double adLatency = 0.5;        ///< --ad-latency S: seconds from an ad request to its answer
    std::string server;            ///< --server URL: the game server's base address instead of the build's
    std::string promoServer;       ///< --promo-server URL: the promotion endpoint instead of the build's
    std::string caFile;            ///< --ca-file FILE: trusted roots (PEM) instead of the system's
    std::string assets;            ///< --assets PATH: the packed assets (archive or folder) instead of the source tree
    std::string replay;            ///< --replay FILE: play a recorded run back
    std::string clipOnWin;         ///< --clip-on-win FILE: save the first counter's clip as FILE (MP4)
    bool help = false;
    bool gles = false;  ///< --gles: the window's GL is OpenGL ES 3.0, as on a phone
    /// --recreate-context-at S: at game time S the window's GL context is destroyed and made anew (< 0: never)
    double recreateContextAt = -1;
    int screenWidth = 0;  ///< --screen WxH: the game's screen in pixels (0: the run's default)
    int screenHeight = 0;
    /// --safe-area L,T,R,B: pixels lost to notches and rounded corners at each edge (all 0: none)
    std::array<int, 4> safeInsets{};

    /// The safe area as the screen reports it (x, y from the bottom-left, width, height) on a screen
    /// of `width` x `height` pixels.
    glm::vec4 SafeAreaFor(int width, int height) const;
};

/// The longest run the command line takes, in game seconds (about 28 hours): a longer one never ends in practice.
constexpr double kMaxRunSeconds = 100000.0;

/// Reads `text` as a plain decimal number ("12", "-0.5", "2e3"): the whole text, no spaces, no hex, no
/// inf or nan, finite and within [lo, hi]. False, and `out` untouched, otherwise.
bool ParseDecimal(std::string_view text, double lo, double hi, double& out);
/// The same for a whole number in decimal digits (a leading "-" only where lo < 0).
bool ParseWhole(std::string_view text, long long lo, long long hi, long long& out);

/// Parses argv; on a bad command line returns nothing and fills `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* Usage();

}  // namespace app
