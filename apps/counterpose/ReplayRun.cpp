/*
 * Captures a run so that it can be played again, and sets up such a playback. On the recording
 * side the seed, options and save files are taken at construction, input and level codes gather in
 * one data block while the game runs, and Save writes that block out. On the playback side Prepare
 * loads a block, sets the options from it and fills a temporary data folder, then Install feeds
 * the recorded input to the game. EnsureSeed belongs before the recorder is built, because a
 * missing seed is stored as 0.
 */
#include "apps/counterpose/ReplayRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <algorithm>
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Screen.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// Recording reads this file and playback writes it back, so both sides must use the same name.
constexpr const char* kDatabaseName = "Type.fy";

// A missing, unreadable or oversized file gives the same empty string as an empty one, and
// playback then writes no file. The size is checked first, so a huge file is not loaded.
std::string ReadIfSmall(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > replay::kMaxStartFileBytes) return {};
    auto text = engine::ReadWholeFile(path);
    return text ? text.Value() : std::string();
}

}  // namespace

void EnsureSeed(Options& options) {
    if (options.seed) return;
    std::random_device device;
    // Two 32-bit draws make one 64-bit seed; the cast comes before the shift because shifting a
    // 32-bit value by 32 is undefined.
    options.seed = (static_cast<unsigned long long>(device()) << 32) ^ device();
}

ReplayRecorder::ReplayRecorder(const Options& options, bool fixedStep, float step) {
    data_.build = replay::ReplayBuild();
    data_.seed = options.seed.value_or(0);
    data_.stagedCode = options.levelCode;
    data_.lang = options.lang;
    data_.adFill = options.adFill;
    data_.adLatency = options.adLatency;
    data_.step = step;
    data_.fixedStep = fixedStep;
    const std::string folder = engine::Device::DataFolder();
    data_.startPrefs = ReadIfSmall(engine::Prefs::FilePath());
    data_.startDatabase = ReadIfSmall(folder + "/" + kDatabaseName);
}

std::unique_ptr<engine::PointerSource> ReplayRecorder::Wrap(std::unique_ptr<engine::PointerSource> inner) {
    auto owned = std::make_unique<replay::RecordingPointer>(std::move(inner), data_.input);
    // Only a borrowed pointer is kept: the wrapper belongs to the caller, and Save reads its frame
    // count, so it must still be alive then.
    pointer_ = owned.get();
    return owned;
}

void ReplayRecorder::Install(std::unique_ptr<engine::PointerSource> inner) {
    engine::Pointer::SetSource(Wrap(std::move(inner)));
}

// Codes are appended in play order, repeats included: starting level 12 twice stores 12, 12.
void ReplayRecorder::OnEvent(const nlohmann::json& event) {
    if (event.value("event", "") == "level_start" && event.contains("code") && event["code"].is_number_integer()) {
        data_.levelCodes.push_back(event["code"].get<int>());
    }
}

std::string ReplayRecorder::Save() {
    data_.frames = pointer_ ? pointer_->Frames() : 0;
    // Sizes outside 64 to 8192 are stored at the nearest limit, so a width of 0 becomes 64.
    data_.screenWidth = std::clamp(engine::Screen::Width(), 64, 8192);
    data_.screenHeight = std::clamp(engine::Screen::Height(), 64, 8192);
    const std::string folder = engine::Device::DataFolder();
    const std::string path = replay::NewReplayPath(folder);
    if (engine::Status s = replay::SaveReplay(path, data_); !s) {
        engine::Log("replay: cannot write " + path + ": " + s.Error());
        return {};
    }
    replay::KeepNewestReplays(folder, 20);
    // The same run logs the same lines: the file's name and folder stay out of the log.
    engine::Log("replay saved in the data folder's replays/");
    return path;
}

std::unique_ptr<ReplayPlayback> ReplayPlayback::Prepare(Options& options) {
    auto loaded = replay::LoadReplay(options.replay);
    if (!loaded) {
        std::fprintf(stderr, "counterpose: %s\n", loaded.Error().c_str());
        return nullptr;
    }
    auto p = std::make_unique<ReplayPlayback>();
    p->data = std::move(loaded.Value());
    // The recorded run's own choices; the save data it started from goes into a folder of its own, so
    // playing back never touches the player's.
    options.seed = p->data.seed;
    options.lang = p->data.lang;
    options.adFill = p->data.adFill;
    options.adLatency = p->data.adLatency;
    options.levelCode = p->data.stagedCode;
    // No script or autoplay may act beside the recorded input.
    options.script.clear();
    options.autoplay = false;
    options.levels = -1;
    std::error_code ec;
    char pattern[] = "/tmp/counterpose-replay-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) {
        std::fprintf(stderr, "counterpose: cannot make a data folder for the replay\n");
        return nullptr;
    }
    // Stored right away so that the destructor removes the folder on each failure return below.
    p->folder = made;
    options.dataDir = p->folder;
    engine::Device::SetDataFolder(p->folder);
    engine::Prefs::Reload();
    if (!p->data.startPrefs.empty()) {
        if (engine::Status s = engine::WriteFileAtomic(engine::Prefs::FilePath(), p->data.startPrefs); !s) {
            std::fprintf(stderr, "counterpose: %s\n", s.Error().c_str());
            return nullptr;
        }
    }
    if (!p->data.startDatabase.empty()) {
        if (engine::Status s = engine::WriteFileAtomic(p->folder + "/" + kDatabaseName, p->data.startDatabase); !s) {
            std::fprintf(stderr, "counterpose: %s\n", s.Error().c_str());
            return nullptr;
        }
    }
    // Read again now that the recorded file is in place; the first reload came before it was
    // written.
    engine::Prefs::Reload();
    return p;
}

void ReplayPlayback::Install() {
    auto owned = std::make_unique<replay::PlaybackPointer>(data.input);
    pointer = owned.get();
    engine::Pointer::SetSource(std::move(owned));
}

ReplayPlayback::~ReplayPlayback() {
    if (folder.empty()) return;
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace app
