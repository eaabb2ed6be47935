#pragma once

#include <string>

#include "engine/core/Result.h"

namespace engine {

/// Facts about the device and install. All of them are cheap and never fail, but the folder's lock.
namespace Device {

/// The app's persistent data folder, created on first use ($XDG_DATA_HOME/counterpose or --data-dir).
const std::string& DataFolder();
/// Points the data folder elsewhere (the --data-dir option, tests). Creates it.
void SetDataFolder(const std::string& path);

/// Takes the advisory lock of the data folder for the rest of the run (or until the folder changes),
/// waiting up to `waitSeconds` for another run to let go of it. Fails when the folder stays locked.
Status LockDataFolder(double waitSeconds);

/// The system language as a BCP 47 tag ("en-US", "zh-Hans", "zh-TW", "pt-BR"...); "--lang" overrides it.
std::string SystemLanguage();
/// Overrides the system language (empty text: back to the system's own).
void SetLanguageOverride(const std::string& tag);

/// A stable identifier for this install (kept in the data folder).
const std::string& UniqueIdentifier();
/// The device's name (the host name on desktop).
std::string Name();

/// Resident memory of this process in kilobytes (0 where the system does not tell).
long ResidentMemoryKB();
/// Bytes the allocator hands out right now, in kilobytes: the live heap, large mapped blocks included
/// (under AddressSanitizer its own
/// count, since resident memory there also holds its shadow and quarantine).
long HeapInUseKB();
/// Hands the allocator's free pages back to the system (between levels, where a pause is not felt):
/// what a level freed then leaves the resident memory too.
void ReleaseFreeMemory();

/// Screen sleep: the game turns it off for the whole run.
void SetScreenSleepAllowed(bool allowed);
bool ScreenSleepAllowed();

}  // namespace Device
}  // namespace engine
