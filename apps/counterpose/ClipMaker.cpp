/*
 * Turns a recorded counter into a video file with one sound mixed in, using two threads. Start
 * copies the shapes, camera and sound out of the replay, then launches the worker. Step draws
 * pictures on the GL thread and queues them in full_; Encode takes them in order, encodes them and
 * returns the buffers through free_, so a slow encoder holds the drawing back. mutex_ guards the
 * queues, the flags and the error, and wake_ signals changes to both sides. The job leaves Making
 * once, for Saved or Failed, and the view must be destroyed on the GL thread.
 */
#include "apps/counterpose/ClipMaker.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unordered_map>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "content/AssetPath.h"
#include "engine/assets/AssetFS.h"
#include "engine/audio/WavReader.h"
#include "engine/render/OffscreenView.h"
#include "engine/video/VideoEncoder.h"
#include "replay/CounterReplay.h"

namespace app {

engine::Result<std::vector<float>> ImpactTrack(const std::string& wavPath, double seconds, double at, int rate) {
    using R = engine::Result<std::vector<float>>;
    auto bytes = engine::assets::ReadFile(wavPath);  // the folder or the package, as every asset
    if (!bytes) return R::Fail(bytes.Error());
    std::vector<uint8_t> raw(bytes.Value().begin(), bytes.Value().end());
    engine::detail::WavData wav;
    std::string error;
    if (!engine::detail::ReadWav(raw, wav, error)) return R::Fail(wavPath + ": " + error);
    // Also guards the divisions by the channel count below.
    if (wav.sampleRate <= 0 || wav.channels <= 0) return R::Fail(wavPath + ": no samples");
    std::vector<float> track(static_cast<size_t>(std::lround(seconds * rate)), 0.0f);
    const size_t frames = wav.samples.size() / static_cast<size_t>(wav.channels);
    // The sound's first sample in the track: 0.5 s at a rate of 48000 is sample 24000.
    const auto start = static_cast<long long>(std::lround(at * rate));
    // Resampled by nearest sample: a short effect, mixed once.
    const double step = static_cast<double>(wav.sampleRate) / rate;
    // Whatever runs past the end of the track is cut off. A 44100 Hz sound in a 22050 Hz track has
    // a step of 2, so output sample 10 reads source frame 20.
    for (size_t i = 0; start + static_cast<long long>(i) < static_cast<long long>(track.size()); ++i) {
        const auto src = static_cast<size_t>(static_cast<double>(i) * step);
        // The sound is over; the rest of the track keeps its zeros, which are silence.
        if (src >= frames) break;
        float sum = 0.0f;
        for (int c = 0; c < wav.channels; ++c) sum += wav.samples[src * static_cast<size_t>(wav.channels) + c];
        // With a negative start the part before the track is skipped. The channels are averaged
        // and scaled from 16-bit to -1..1: a stereo pair of 16384 and 0 gives 0.25.
        if (start + static_cast<long long>(i) >= 0)
            track[static_cast<size_t>(start) + i] = sum / (32768.0f * static_cast<float>(wav.channels));
    }
    return track;
}

std::string DescribeClip(const std::string& path, const ClipReport& report) {
    char line[512];
    // snprintf cuts a line too long for the buffer, so a very long path can lose the figures after
    // it.
    std::snprintf(line, sizeof line, "%s, %d frames, %.2f s, impact at %.2f s, %lld bytes", path.c_str(), report.frames,
                  report.seconds, report.impactAt, report.bytes);
    return line;
}

engine::Result<std::unique_ptr<ClipJob>> ClipJob::Start(const CounterReplay& replay, const std::string& path,
                                                        const ClipDef& def) {
    using R = engine::Result<std::unique_ptr<ClipJob>>;
    const auto& window = replay.Window();
    if (window.empty()) return R::Fail("no counter to save");
    // With no buffer allowed, TakeBuffer would never hand one out and the job would stay in
    // Making.
    if (def.queued < 1) return R::Fail("a clip needs room for one picture at least");
    std::unique_ptr<ClipJob> job(new ClipJob());
    job->def_ = def;
    job->path_ = path;
    job->partPath_ = path + ".part";
    job->camera_ = replay.Camera();

    ClipReport& report = job->report_;
    // One pass of the loop: the window's span plus its last frame, slowed down.
    const double span = window.size() > 1 ? (window.back().time - window.front().time) *
                                                (1.0 + 1.0 / static_cast<double>(window.size() - 1))
                                          : 1.0 / 60.0;
    report.frames = static_cast<int>(std::lround(span * CounterReplay::kSlowdown * def.fps));
    // Worked back from the whole number of pictures so that the sound track is as long as they
    // are: 6.01 s at 30 fps rounds to 180 pictures, which is 6.0 s.
    report.seconds = static_cast<double>(report.frames) / def.fps;
    report.impactAt = replay.CounterOffset() * CounterReplay::kSlowdown;

    // The poses each picture shows, as plain shapes: a recorded frame is shown by several pictures.
    std::unordered_map<size_t, std::uint32_t> entryOf;
    job->poseOf_.reserve(static_cast<size_t>(report.frames));
    for (int i = 0; i < report.frames; ++i) {
        const size_t index = replay.IndexAt(static_cast<double>(i) / def.fps);
        // The number offered is the place the next pose will take in poses_. Pictures showing
        // recorded frames 7, 7, 8 store two poses and give poseOf_ 0, 0, 1.
        auto [it, added] = entryOf.try_emplace(index, static_cast<std::uint32_t>(job->poses_.size()));
        if (added) {
            job->poses_.emplace_back();
            replay.ShapesAt(index, job->poses_.back());
        }
        job->poseOf_.push_back(it->second);
    }

    if (!def.impactSound.empty()) {
        auto track = ImpactTrack(content::AssetPath(def.impactSound), report.seconds, report.impactAt,
                                 engine::VideoEncodeDef{}.audioRate);
        // The job is destroyed here before its worker exists, which is why the destructor checks
        // joinable.
        if (!track) return R::Fail(track.Error());
        job->audio_ = std::move(track.Value());
    }
    std::error_code ec;
    if (auto parent = std::filesystem::path(path).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ec);
    std::filesystem::remove(job->partPath_, ec);  // a run that died while saving left it
    ClipJob* self = job.get();
    // Started last: Encode reads def_, partPath_ and audio_ without the lock, so they must be
    // complete by now. The raw pointer stays good because the destructor joins the thread.
    job->worker_ = std::thread([self] { self->Encode(); });
    return job;
}

ClipJob::~ClipJob() {
    {
        std::lock_guard lock(mutex_);
        drop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    view_.reset();  // on the thread that has the GL context, as it was made
}

void ClipJob::Fail(std::string error) {
    {
        std::lock_guard lock(mutex_);
        // Checked under the lock, so a later failure cannot replace the first reason or undo a
        // saved clip.
        if (state_.load() != State::Making) return;
        error_ = std::move(error);
        drop_ = true;  // the worker stops and removes the partial file
        state_ = State::Failed;
    }
    wake_.notify_all();
}

bool ClipJob::TakeBuffer(std::vector<std::uint8_t>& out) {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
        out = std::move(free_.back());
        free_.pop_back();
        return true;
    }
    // buffers_ counts every buffer made, including those queued or being encoded, so it bounds the
    // memory: six at 720 x 1280 x 4 bytes are about 22 MB.
    if (buffers_ >= def_.queued) return false;
    ++buffers_;
    out.clear();
    return true;
}

void ClipJob::Step(double budgetSeconds) {
    const int frames = report_.frames;
    if (GetState() != State::Making || drawn_ >= frames) return;
    // The pictures are plain data: after a lost context the view is made anew and the clip goes on.
    if (!view_ || !view_->Live()) {
        view_.reset();
        auto view = engine::OffscreenView::Create(def_.width, def_.height);
        if (!view) {
            Fail(view.Error());
            return;
        }
        view_ = std::move(view.Value());
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::uint8_t> buffer;
    // The count is tested first, so no buffer is taken out of circulation once all pictures are
    // drawn.
    while (drawn_ < frames && TakeBuffer(buffer)) {
        view_->Render(poses_[poseOf_[static_cast<size_t>(drawn_)]], camera_, def_.lighting);
        view_->ReadPixels(buffer, true);  // the encoder takes GL's bottom-up rows as they are
        ++drawn_;
        {
            std::lock_guard lock(mutex_);
            full_.push_back(std::move(buffer));
            // Set under the same lock as the last push: the worker takes an empty queue with
            // noMore_ set as the end of the clip.
            noMore_ = drawn_ >= frames;
        }
        wake_.notify_all();
        // Tested after a picture, so even a tiny budget draws one when a buffer is available.
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= budgetSeconds) break;
    }
}

void ClipJob::RunToEnd() {
    while (GetState() == State::Making) {
        // The budget is practically endless, so this returns when the buffers or the pictures run
        // out, or on failure.
        Step(1e9);
        std::unique_lock lock(mutex_);
        // Until the encoder hands a buffer back (or, with every picture drawn, until it is done).
        wake_.wait(lock, [&] {
            return state_.load() != State::Making ||
                   (drawn_ < report_.frames && (!free_.empty() || buffers_ < def_.queued));
        });
    }
}

// This can reach 1 while the file is still being finished and renamed, so Done() tells when the
// job has ended.
float ClipJob::Progress() const {
    if (GetState() == State::Saved) return 1.0f;
    return report_.frames > 0 ? static_cast<float>(encoded_.load()) / static_cast<float>(report_.frames) : 0.0f;
}

std::string ClipJob::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

ClipReport ClipJob::Report() const {
    std::lock_guard lock(mutex_);
    return report_;
}

void ClipJob::Encode() {
#ifdef __linux__
    // The game comes first: this thread and the encoder's own (which inherit it) yield to it.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
    engine::VideoEncodeDef enc;
    enc.width = def_.width;
    enc.height = def_.height;
    enc.fps = def_.fps;
    enc.threads = def_.threads;
    enc.audio = std::move(audio_);
    auto encoder = engine::VideoEncoder::Open(partPath_, enc);
    std::error_code ec;
    if (!encoder) {
        Fail(encoder.Error());
        std::filesystem::remove(partPath_, ec);
        return;
    }
    std::vector<std::uint8_t> picture;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return drop_ || !full_.empty() || noMore_; });
            // Tested before the queue, so a dropped job discards the pictures still waiting.
            if (drop_) break;
            if (full_.empty()) break;  // every picture is drawn and encoded
            picture = std::move(full_.front());
            full_.pop_front();
        }
        // Encoded outside the lock, so the GL thread can go on queuing pictures meanwhile.
        engine::Status added = encoder.Value()->AddFrame(picture.data(), true);
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(picture));
        }
        encoded_.fetch_add(1);
        wake_.notify_all();
        if (!added) {
            Fail(added.Error());
            break;
        }
    }
    bool whole = false;
    {
        std::lock_guard lock(mutex_);
        // Tells a clip that ran to its end from one that was dropped or failed, since all of them
        // leave the loop by a break.
        whole = !drop_ && noMore_ && full_.empty();
    }
    if (whole) {
        if (engine::Status s = encoder.Value()->Finish(); !s) {
            Fail(s.Error());
            whole = false;
        }
    }
    encoder.Value().reset();  // closes the file
    if (whole) {
        // Only after Finish and the close above, so the final name never stands for a half-written
        // file.
        std::filesystem::rename(partPath_, path_, ec);
        if (ec) {
            Fail("cannot name the clip " + path_ + ": " + ec.message());
            whole = false;
        }
    }
    if (!whole) {
        std::filesystem::remove(partPath_, ec);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Filled in before the state changes, so whoever sees Saved also gets the size from
        // Report().
        report_.bytes = static_cast<long long>(std::filesystem::file_size(path_, ec));
        state_ = State::Saved;
    }
    wake_.notify_all();
}

engine::Result<ClipReport> SaveCounterClip(const CounterReplay& replay, const std::string& path, const ClipDef& def) {
    using R = engine::Result<ClipReport>;
    auto job = ClipJob::Start(replay, path, def);
    if (!job) return R::Fail(job.Error());
    job.Value()->RunToEnd();
    // RunToEnd returns only once the state has left Making, so anything but Saved is a failure
    // with its reason set.
    if (job.Value()->GetState() != ClipJob::State::Saved) return R::Fail(job.Value()->Error());
    return job.Value()->Report();
}

}  // namespace app
