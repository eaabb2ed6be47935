#pragma once

#include "apps/counterpose/Options.h"

namespace app {

/// Runs the game with no window at a fixed 1/60 s frame step for the asked game seconds.
/// Returns the process exit code.
int RunHeadless(const Options& options);

/// The set-up every run shares: data folder, language, seed, events file. False on failure.
bool PrepareRun(const Options& options);
/// The end every run shares: closes the events and the log file; 1 (said on stderr) when events were lost.
int CloseRun();

}  // namespace app
