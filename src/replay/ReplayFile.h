#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Result.h"

namespace replay {

/// One frame's pointer state where it differs from the frame before carried on (see Carry): the
/// primary button's edges and hold, and its position in screen pixels.
struct PointerSample {
    std::int64_t frame = 0;  ///< frames polled since the run began, 0 first
    bool down = false;
    bool up = false;
    bool held = false;
    glm::vec2 position{0.0f};
};

/// What decides a run: the same build, seed, starting save data and pointer input give the same events.
struct ReplayData {
    std::string build;              ///< the build that recorded it (ReplayBuild)
    std::uint64_t seed = 0;         ///< every random draw derives from it
    std::optional<int> stagedCode;  ///< --level-code of the recorded run
    std::string lang;               ///< --lang of the recorded run ("" none)
    double adFill = 1.0;            ///< the simulated ad network's fill and latency
    double adLatency = 0.5;
    float step = 1.0f / 60.0f;  ///< the frame step (fixed-step runs only replay exactly)
    bool fixedStep = true;
    int screenWidth = 1080;  ///< the screen the pointer positions are pixels of
    int screenHeight = 1920;
    std::string startPrefs;            ///< the preferences file as the run found it ("" none)
    std::string startDatabase;         ///< the database file as the run found it ("" none)
    std::vector<int> levelCodes;       ///< the level codes played, in order
    std::vector<PointerSample> input;  ///< frames in increasing order
    std::int64_t frames = 0;           ///< frames the run lasted
};

/// The build's identity: a replay from any other build is refused.
const std::string& ReplayBuild();

/// Files larger than this are not replays: a long run's input is a few kB per level.
inline constexpr std::size_t kMaxReplayBytes = 8u << 20;
/// The save files a replay carries are at most this large each.
inline constexpr std::size_t kMaxStartFileBytes = 1u << 20;
/// A replay's frames stay below this (about 20 days at 60 frames a second).
inline constexpr std::int64_t kMaxFrames = std::int64_t(1) << 27;

/// The text form (JSON, save files in Base64).
std::string ToText(const ReplayData& data);
/// Reads a replay; fails with a clear message on a damaged file (sizes, types, finite in-range
/// numbers, frame order) or on one from another build than `expectBuild`.
engine::Result<ReplayData> ParseReplay(const std::string& text, const std::string& expectBuild = ReplayBuild());
/// Reads and checks a replay file.
engine::Result<ReplayData> LoadReplay(const std::string& path);
/// Writes `data` atomically to `path`.
engine::Status SaveReplay(const std::string& path, const ReplayData& data);

/// The data folder's replays: "replays/run-<unix ms>-<n>.cpreplay".
std::string ReplayFolder(const std::string& dataFolder);
/// A new file name in the replay folder.
std::string NewReplayPath(const std::string& dataFolder);
/// Deletes all but the newest `keep` replays of the folder; returns how many went.
int KeepNewestReplays(const std::string& dataFolder, int keep = 20);

}  // namespace replay
