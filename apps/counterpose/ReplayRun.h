#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/counterpose/Options.h"
#include "engine/ui/Pointer.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayPointer.h"

namespace app {

/// Every run is a replay: the recorder wraps the run's pointer source, notes the levels played from the
/// events, and at the end writes the replay into the data folder (keeping the newest 20).
class ReplayRecorder {
public:
    /// Takes what decides the run from `options` (its seed must be set) and the save files as they are
    /// now (call after the data folder is set and before the game starts).
    explicit ReplayRecorder(const Options& options, bool fixedStep, float step);
    /// Installs the recording pointer around `inner` (nullptr: an idle pointer) as the pointer source.
    void Install(std::unique_ptr<engine::PointerSource> inner);
    /// The recording pointer around `inner`, for a caller that installs it (the window's own source).
    std::unique_ptr<engine::PointerSource> Wrap(std::unique_ptr<engine::PointerSource> inner);
    void OnEvent(const nlohmann::json& event);
    /// Writes the replay; returns its path ("" when it could not be written, said in the log).
    std::string Save();
    const replay::ReplayData& Data() const { return data_; }

private:
    replay::ReplayData data_;
    replay::RecordingPointer* pointer_ = nullptr;
};

/// A run played back from a replay: the options it ran with, a fresh data folder holding the save files
/// it started from, and the pointer that feeds its input.
struct ReplayPlayback {
    replay::ReplayData data;
    std::string folder;  ///< the temporary data folder (removed by the destructor)
    replay::PlaybackPointer* pointer = nullptr;

    /// Loads `path` and turns `options` into the recorded run's (seed, language, ads, level code, data
    /// folder); nothing and a message on stderr when the file is refused.
    static std::unique_ptr<ReplayPlayback> Prepare(Options& options);
    /// Installs the playback pointer as the pointer source.
    void Install();
    /// The recorded run lasted this many frames.
    bool Done() const { return pointer && pointer->Frames() >= data.frames; }
    ~ReplayPlayback();
};

/// Gives an unseeded run a seed of its own, so that it can be replayed; logs nothing.
void EnsureSeed(Options& options);

}  // namespace app
