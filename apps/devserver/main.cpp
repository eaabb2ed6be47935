/*
 * Runs the development server from the command line. Options are laid over the defaults in a
 * Settings, the server is started from it, and the main thread then sleeps while the server's own
 * threads answer requests. SIGINT and SIGTERM only set a flag; the waiting loop sees it and main
 * calls Stop, so shutdown runs as ordinary code and not inside a signal handler. The exit status
 * is 0 after help or a normal stop, 1 when starting fails and 2 for bad arguments.
 */
#include <charconv>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/devserver/Certificates.h"
#include "apps/devserver/DevServer.h"
#include "engine/platform/BuildSettings.h"

namespace {

// Of a type that a signal handler may write, and volatile so that the waiting loop reads it afresh
// each time.
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

const char* kUsage =
    "usage: devserver [--data-dir DIR] [--host ADDR] [--port N] [--video-dir DIR] [--stars N] [--show-ad N]\n"
    "                 [--window S]\n"
    "  --data-dir DIR   database and certificates (made on first run; DIR/ca.pem is the game's --ca-file)\n"
    "  --host ADDR      address to bind (default 127.0.0.1)\n"
    "  --port N         port (default 8765; 0 picks a free one)\n"
    "  --video-dir DIR  mp4 files for the promotion list (default DIR/videos)\n"
    "  --stars N        stars granted to a new player (default 100)\n"
    "  --show-ad N      ads flag sent at every login (default 1)\n"
    "  --window S       seconds a request's CurrentTime may lie from the clock (default 300)\n";

// The whole text must be a decimal number: "80x", "+80", " 80" and an empty string all fail. Both
// bounds are allowed values.
bool ParseNumber(const std::string& text, long long low, long long high, long long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size() && out >= low && out <= high;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    devserver::Settings settings;
    settings.dataDir = "devserver-data";
    settings.gameSuffix = engine::BuildSettings::kGameSignSuffix;
    settings.promoSuffix = engine::BuildSettings::kPromoSignSuffix;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tested before the check for a value, since help is the one option that takes none.
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "devserver: %s needs a value\n%s", a.c_str(), kUsage);
            return 2;
        }
        // Steps over the value, so the loop's own increment lands on the next option. The
        // reference a still names the option for the messages below.
        const std::string& v = args[++i];
        long long n = 0;
        bool ok = true;
        if (a == "--data-dir") {
            settings.dataDir = v;
        } else if (a == "--host") {
            settings.host = v;
        } else if (a == "--video-dir") {
            settings.videoDir = v;
        } else if (a == "--port") {
            ok = ParseNumber(v, 0, 65535, n);
            // Stored before ok is looked at, which does no harm: a bad number ends the program
            // below, before any server exists.
            settings.port = static_cast<int>(n);
        } else if (a == "--stars") {
            ok = ParseNumber(v, 0, 1000000000, n);
            settings.grantStars = n;
        } else if (a == "--show-ad") {
            ok = ParseNumber(v, -1000000, 1000000, n);
            settings.showAD = static_cast<int>(n);
        } else if (a == "--window") {
            ok = ParseNumber(v, 1, 7 * 24 * 3600, n);
            settings.windowSeconds = n;
        } else {
            std::fprintf(stderr, "devserver: unknown option \"%s\"\n%s", a.c_str(), kUsage);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "devserver: %s: \"%s\" is not a number in range\n", a.c_str(), v.c_str());
            return 2;
        }
    }
    // Filled in after the loop so that the default follows --data-dir wherever it stands among the
    // options.
    if (settings.videoDir.empty()) settings.videoDir = settings.dataDir + "/videos";

    // The constructor takes the settings by value, so they must be complete here.
    devserver::DevServer server(settings);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "devserver: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const std::string ca = devserver::CertificatesIn(settings.dataDir).caFile;
    // The address comes from the server because with --port 0 the port isn't known until Start has
    // bound one.
    std::printf("devserver: serving %s (videos from %s)\n", server.BaseUrl().c_str(), settings.videoDir.c_str());
    std::printf("devserver: play against it with  --server %s --promo-server %sself/gameSelf.php --ca-file %s\n",
                server.BaseUrl().c_str(), server.BaseUrl().c_str(), ca.c_str());
    // Output to a pipe or file is buffered, and without the flush these lines could stay unseen
    // while the program waits.
    std::fflush(stdout);
    while (!stopRequested) ::pause();
    server.Stop();
    return 0;
}
