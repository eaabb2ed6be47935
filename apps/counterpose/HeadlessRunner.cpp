#include "apps/counterpose/HeadlessRunner.h"

#include "apps/counterpose/GameSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "apps/counterpose/AutoplayBot.h"
#include "apps/counterpose/Script.h"
#include "apps/counterpose/ScriptRunner.h"
#include "content/PlayScene.h"
#include "engine/ads/AdPlatform.h"
#include "engine/ads/DesktopAdSdk.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Device.h"
#include "engine/platform/Events.h"
#include "engine/platform/LogFile.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Screen.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"
#include "storage/SQL.h"
#include "util/Tools.h"

namespace app {
namespace {

constexpr float kStep = 1.0f / 60.0f;
// A script without --seconds runs to its end; this only stops a run that can never end.
constexpr double kScriptCap = 3600.0;
// Autoplay with --levels and no --seconds: time enough for many levels.
constexpr double kAutoplayCap = 1800.0;
// How long a run waits for another run on the same data folder to end before it refuses.
constexpr double kFolderLockWait = 2.0;
// Nobody closes a full-screen ad in a run without a window: it closes itself after this long.
constexpr double kHeadlessAdSeconds = 8.0;
// The longest database path SQLite's unix files open (512 bytes, less its journal's suffix).
constexpr size_t kMaxDatabasePath = 504;

}  // namespace

bool PrepareRun(const Options& options) {
    if (!options.dataDir.empty()) engine::Device::SetDataFolder(options.dataDir);
    // SQLite opens no database whose path leaves it less than 8 bytes of its 512 for "-journal": the game
    // would play on and save nothing.
    std::error_code ec;
    const auto database =
        std::filesystem::absolute(std::filesystem::path(engine::Device::DataFolder()) / SQL::kFileName, ec)
            .lexically_normal()
            .string();
    if (!ec && database.size() > kMaxDatabasePath) {
        std::fprintf(stderr,
                     "counterpose: the data folder's path is too long: the database would be %zu bytes long, "
                     "SQLite opens at most %zu\n",
                     database.size(), kMaxDatabasePath);
        return false;
    }
    // One run per data folder: a second one would race the first one's writes (and its log).
    if (engine::Status locked = engine::Device::LockDataFolder(kFolderLockWait); !locked) {
        std::fprintf(stderr, "counterpose: %s\n", locked.Error().c_str());
        return false;
    }
    // The log goes to the data folder; the terminal gets it only when asked (or when no file can hold it).
    std::string logPath = engine::Device::DataFolder() + "/" + engine::LogFile::kName;
    bool logged = engine::LogFile::Open(logPath);
    if (!logged) std::fprintf(stderr, "counterpose: cannot write the log to %s; it goes to stderr\n", logPath.c_str());
    engine::SetLogToStderr(options.verbose || !logged);
    if (int n = engine::RemoveStaleTemps(engine::Device::DataFolder()); n > 0)
        engine::Log("removed " + std::to_string(n) + " temporary file(s) an interrupted run left behind");
    engine::Device::SetLanguageOverride(options.lang);
    if (options.seed) Tools::SetRandomSeed(*options.seed);
    // The simulated ad network draws from its own generator, so ads never change the fight's draws.
    if (engine::ads::DesktopAdSdk* ads = engine::ads::Desktop()) {
        engine::ads::DesktopAdSettings settings = ads->Settings();
        settings.fill = options.adFill;
        settings.latency = options.adLatency;
        settings.seed = options.seed.value_or(0);
        settings.autoCloseAfter = options.headless ? kHeadlessAdSeconds : -1.0;
        ads->Configure(settings);
    }
    if (!options.server.empty()) engine::BuildSettings::SetGameServerUrl(options.server);
    if (!options.promoServer.empty()) engine::BuildSettings::SetPromoServerUrl(options.promoServer);
    if (!options.caFile.empty()) engine::net::HttpClient::SetCaFile(options.caFile);
    if (!options.events.empty() && !engine::Events::Open(options.events)) {
        std::fprintf(stderr, "counterpose: cannot write events to %s\n", options.events.c_str());
        return false;
    }
    return true;
}

int RunHeadless(const Options& given) {
    Options options = given;
    std::unique_ptr<ReplayPlayback> playback;
    if (!options.replay.empty()) {
        playback = ReplayPlayback::Prepare(options);
        if (!playback) return 1;
    }
    EnsureSeed(options);
    std::optional<std::vector<ScriptCommand>> script;
    if (!options.script.empty()) {
        script = LoadScript(options.script);
        if (!script) return 1;
    }
    if (!PrepareRun(options)) return 1;
    engine::AudioDevice::UseNull();  // no window, no speakers: stay silent without probing devices

    double seconds = options.seconds;
    if (seconds < 0) seconds = script ? kScriptCap : (options.autoplay && options.levels > 0 ? kAutoplayCap : 30.0);
    if (playback) seconds = static_cast<double>(playback->data.frames + 1) * kStep;
    long frames = std::lround(seconds * 60.0);
    int exitCode = 0;
    {
        // A playback sees the recorded screen: its pointer positions are that screen's pixels.
        const int width = playback ? playback->data.screenWidth
                                   : (options.screenWidth > 0 ? options.screenWidth : engine::Screen::kHeadlessWidth);
        const int height = playback
                               ? playback->data.screenHeight
                               : (options.screenHeight > 0 ? options.screenHeight : engine::Screen::kHeadlessHeight);
        engine::Screen::SetSize(width, height);
        engine::Screen::SetSafeArea(options.SafeAreaFor(width, height));
        auto pointerOwned = std::make_unique<engine::ScriptPointer>();
        engine::ScriptPointer& pointer = *pointerOwned;
        // Every run is recorded, but a playback is not recorded again.
        std::optional<ReplayRecorder> recorder;
        if (playback) {
            playback->Install();
        } else {
            recorder.emplace(options, true, kStep);
            recorder->Install(std::move(pointerOwned));
        }

        engine::Runtime engine;
        engine::Pointer::Attach(engine.GetEngine());
        GameSession session;
        session.recorder = recorder ? &*recorder : nullptr;
        session.playback = playback.get();
        session.Start(engine, playback ? nullptr : &pointer, options, std::move(script), kStep);
        bool failed = false;
        for (long i = 0; i < frames; ++i) {
            const GameSession::Turn turn = session.Drive(engine::Time::GameTimeExact(), options);
            if (turn != GameSession::Turn::Play) {
                failed = turn == GameSession::Turn::Failed;
                break;
            }
            engine.Frame(kStep);
        }
        exitCode = std::max(failed ? 1 : 0, session.Finish(options));
        if (recorder) recorder->Save();
    }
    engine::Pointer::Reset();
    exitCode = std::max(exitCode, CloseRun());
    return exitCode;
}

int CloseRun() {
    std::string error;
    const bool eventsWritten = engine::Events::Close(error);
    if (!eventsWritten) std::fprintf(stderr, "counterpose: %s\n", error.c_str());
    engine::LogFile::Close();
    return eventsWritten ? 0 : 1;
}

}  // namespace app
