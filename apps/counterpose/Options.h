#pragma once

#include <optional>
#include <string>
#include <vector>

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
    std::string replay;            ///< --replay FILE: play a recorded run back
    std::string clipOnWin;         ///< --clip-on-win FILE: save the first counter's clip as FILE (MP4)
    bool help = false;
};

/// Parses argv; on a bad command line returns nothing and fills `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* Usage();

}  // namespace app
