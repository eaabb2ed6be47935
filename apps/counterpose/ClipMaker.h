#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/CameraView.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/ShapeSnapshot.h"

class CounterReplay;
namespace engine {
class OffscreenView;
}

namespace app {

/// What a clip is: 720 x 1280 at 30 frames a second, one pass of the slowed counter (6 s).
struct ClipDef {
    int width = 720;
    int height = 1280;
    int fps = 30;
    int threads = 2;
    engine::SceneLighting lighting;
    /// The impact's sound, mixed in at the counter's contact (a WAV under the assets).
    std::string impactSound = "sounds/spear_hit.wav";
    /// Pictures drawn but not yet encoded, at most (each width * height * 4 bytes).
    int queued = 6;
};

/// What one clip took.
struct ClipReport {
    int frames = 0;
    double seconds = 0.0;   ///< the clip's length
    double impactAt = 0.0;  ///< where the impact's sound starts in it, seconds
    long long bytes = 0;
};

/// A saved clip as the log names it: "<path>, <frames> frames, <length> s, impact at <t> s, <bytes> bytes".
std::string DescribeClip(const std::string& path, const ClipReport& report);

/// The impact's sound as a mono track of `seconds` at `rate`, the sound starting at `at` seconds.
engine::Result<std::vector<float>> ImpactTrack(const std::string& wavPath, double seconds, double at, int rate);

/// One clip in the making. The pictures are drawn on the thread that has the GL context, a few at a time
/// (Step), and encoded on a worker thread of the job's own into "<path>.part", which becomes `path` only
/// once the file is whole. Everything it draws is copied from the replay when it starts, so the clip
/// outlives the play scene. Destroying an unfinished job drops it: the worker stops and the partial
/// file is removed.
class ClipJob {
public:
    enum class State { Making, Saved, Failed };

    /// Takes `replay`'s counter (one pass of its slowed window, from its second camera) and starts the
    /// encoder's thread; fails when there is no counter or the sound cannot be read. No GL needed yet.
    static engine::Result<std::unique_ptr<ClipJob>> Start(const CounterReplay& replay, const std::string& path,
                                                          const ClipDef& def = {});
    ~ClipJob();
    ClipJob(const ClipJob&) = delete;
    ClipJob& operator=(const ClipJob&) = delete;

    /// Draws pictures for the encoder for about `budgetSeconds` of wall time: at least one when the
    /// encoder has room for it, none when it is behind. Needs the current GL context; call it once a
    /// frame until Done().
    void Step(double budgetSeconds);
    /// Draws and encodes everything left, waiting for the encoder (a run with nothing else to do).
    void RunToEnd();

    bool Done() const { return GetState() != State::Making; }
    State GetState() const { return state_.load(); }
    /// Share of the pictures encoded, 0 to 1.
    float Progress() const;
    /// Pictures drawn so far (for the caller's pacing and tests).
    int Drawn() const { return drawn_; }
    const std::string& Path() const { return path_; }
    /// Why it failed (when State() is Failed).
    std::string Error() const;
    /// What the clip is; `bytes` once it is saved.
    ClipReport Report() const;

private:
    ClipJob() = default;
    /// The encoder's thread: takes the drawn pictures in order, then finishes and renames the file.
    void Encode();
    /// Ends the job as failed (the first reason stays), from either thread.
    void Fail(std::string error);
    /// Takes a buffer to draw into, or none when the encoder has all of them.
    bool TakeBuffer(std::vector<std::uint8_t>& out);

    // Taken from the replay: each picture of the clip and the shapes it shows.
    std::vector<std::vector<engine::ShapeSnapshot>> poses_;
    std::vector<std::uint32_t> poseOf_;  ///< per clip picture, its entry of poses_
    engine::CameraView camera_;
    ClipDef def_;
    std::vector<float> audio_;
    std::string path_;
    std::string partPath_;
    ClipReport report_;

    // Main thread only.
    std::unique_ptr<engine::OffscreenView> view_;
    int drawn_ = 0;

    // Between the main thread and the encoder's.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::vector<std::uint8_t>> full_;   ///< drawn, waiting for the encoder
    std::vector<std::vector<std::uint8_t>> free_;  ///< buffers to draw into
    int buffers_ = 0;                              ///< buffers made so far (at most def_.queued)
    bool noMore_ = false;                          ///< every picture is drawn
    bool drop_ = false;                            ///< the job is going away unfinished
    std::string error_;
    std::atomic<int> encoded_{0};
    std::atomic<State> state_{State::Making};
    std::thread worker_;
};

/// Makes the clip of `replay` at `path` at once (the headless runs' way): the same file as a ClipJob's.
/// Needs a current GL context.
engine::Result<ClipReport> SaveCounterClip(const CounterReplay& replay, const std::string& path,
                                           const ClipDef& def = {});

}  // namespace app
