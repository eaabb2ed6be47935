#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/counterpose/AutoplayBot.h"
#include "apps/counterpose/LevelReporter.h"
#include "apps/counterpose/Options.h"
#include "apps/counterpose/ReplayRun.h"
#include "apps/counterpose/Script.h"
#include "apps/counterpose/ScriptRunner.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Pointer.h"

namespace app {

/// The largest script a run reads (a hand-written script is a few hundred bytes).
constexpr size_t kMaxScriptBytes = 1 << 20;

/// Reads and parses a pointer script (a regular file of at most kMaxScriptBytes); says why on stderr and
/// returns nothing when it cannot.
std::optional<std::vector<ScriptCommand>> LoadScript(const std::string& path);

/// What drives one run of the game, headless or in the window: the play scene loaded (and, with
/// --level-code, staged with that code), the script runner or the bot listening to the events, and the
/// reporter that prints a line per level (on stdout; on stderr when the events go to stdout).
struct GameSession {
    std::unique_ptr<ScriptRunner> script;
    std::unique_ptr<AutoplayBot> bot;
    std::unique_ptr<LevelReporter> report;
    /// The run's recorder (sees every event) or its playback (ends the run with the recording); not owned.
    ReplayRecorder* recorder = nullptr;
    ReplayPlayback* playback = nullptr;

    /// Loads the play scene into `runtime` and wires the drivers to `pointer` (nullptr: no drivers,
    /// a person plays). `step` is the frame step of the one frame that staging a level code needs.
    void Start(engine::Runtime& runtime, engine::ScriptPointer* pointer, const Options& options,
               std::optional<std::vector<ScriptCommand>> commands, float step);
    /// What a run does after the drivers had their turn before a frame.
    enum class Turn {
        Play,    ///< run the frame
        Stop,    ///< the run is over: the script ended (and no --seconds were given) or the bot played its levels
        Failed,  ///< the script failed (said on stderr)
    };
    /// The script's and the bot's turn before the frame at game time `now`. A script's end stops the run
    /// only when `scriptEndStops` (a window run may still owe screenshots).
    Turn Drive(double now, const Options& options, bool scriptEndStops = true);
    /// The end of the run: the reporter's last level and summary; the exit code (1 when --levels asked
    /// for more levels than the bot played, or when the script has not been played to its end).
    int Finish(const Options& options);
    /// Stops listening to the events.
    ~GameSession();
};

}  // namespace app
