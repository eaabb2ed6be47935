/*
 * Turns a recorded counter into a video file with one sound effect on its audio track.
 * SaveCounterClip settles the frame count first, since the clip's length and the size of the audio
 * track follow from it. ImpactTrack then builds the whole track before the encoder opens, and a
 * loop draws, reads back and encodes one picture at a time. A failure in the sound, the view or
 * the encoder ends the work with a failed Result.
 */
#include "apps/counterpose/ClipMaker.h"

#include <cmath>
#include <filesystem>

#include "content/AssetPath.h"
#include "engine/assets/AssetFS.h"
#include "engine/audio/WavReader.h"
#include "engine/platform/AtomicFile.h"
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
    if (wav.sampleRate <= 0 || wav.channels <= 0) return R::Fail(wavPath + ": no samples");
    std::vector<float> track(static_cast<size_t>(std::lround(seconds * rate)), 0.0f);
    const size_t frames = wav.samples.size() / static_cast<size_t>(wav.channels);
    const auto start = static_cast<long long>(std::lround(at * rate));
    // Resampled by nearest sample: a short effect, mixed once.
    const double step = static_cast<double>(wav.sampleRate) / rate;
    // Stops at whichever ends first, the track or the sound, so a long effect is cut at the clip's
    // end. With a 22050 Hz WAV and a rate of 44100, step is 0.5 and each source frame is used
    // twice.
    for (size_t i = 0; start + static_cast<long long>(i) < static_cast<long long>(track.size()); ++i) {
        const auto src = static_cast<size_t>(static_cast<double>(i) * step);
        if (src >= frames) break;
        float sum = 0.0f;
        for (int c = 0; c < wav.channels; ++c) sum += wav.samples[src * static_cast<size_t>(wav.channels) + c];
        // A negative start drops the beginning of the sound instead of writing before the track.
        // Channels are averaged and scaled to -1..1: two channels at 16384 give 32768 / 65536 =
        // 0.5.
        if (start + static_cast<long long>(i) >= 0)
            track[static_cast<size_t>(start) + i] = sum / (32768.0f * static_cast<float>(wav.channels));
    }
    return track;
}

engine::Result<ClipReport> SaveCounterClip(const CounterReplay& replay, const std::string& path, const ClipDef& def) {
    using R = engine::Result<ClipReport>;
    if (replay.Window().empty()) return R::Fail("no counter to save");
    auto view = engine::OffscreenView::Create(def.width, def.height);
    if (!view) return R::Fail(view.Error());

    ClipReport report;
    // The span below adds one mean gap, so the last entry is shown as long as the others: 61
    // entries over 1.0 s give 1.0 * (1 + 1/60), about 1.017 s.
    const auto& window = replay.Window();
    // One pass of the loop: the window's span plus its last frame, slowed down.
    const double span = window.size() > 1 ? (window.back().time - window.front().time) *
                                                (1.0 + 1.0 / static_cast<double>(window.size() - 1))
                                          : 1.0 / 60.0;
    report.frames = static_cast<int>(std::lround(span * CounterReplay::kSlowdown * def.fps));
    // Taken from the rounded frame count, not from span, so the audio track gets the same length
    // as the pictures.
    report.seconds = static_cast<double>(report.frames) / def.fps;
    report.impactAt = replay.CounterOffset() * CounterReplay::kSlowdown;

    engine::VideoEncodeDef enc;
    enc.width = def.width;
    enc.height = def.height;
    enc.fps = def.fps;
    enc.threads = def.threads;
    if (!def.impactSound.empty()) {
        auto track = ImpactTrack(content::AssetPath(def.impactSound), report.seconds, report.impactAt, enc.audioRate);
        if (!track) return R::Fail(track.Error());
        enc.audio = std::move(track.Value());
    }
    std::error_code ec;
    if (auto parent = std::filesystem::path(path).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ec);
    auto encoder = engine::VideoEncoder::Open(path, enc);
    if (!encoder) return R::Fail(encoder.Error());

    std::vector<engine::ShapeSnapshot> shapes;
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < report.frames; ++i) {
        // IndexAt is given clip time, with the slowdown already in it: frame 45 at 30 fps asks for
        // 1.5 s.
        replay.ShapesAt(replay.IndexAt(static_cast<double>(i) / def.fps), shapes);
        view.Value()->Render(shapes, replay.Camera(), def.lighting);
        view.Value()->ReadPixels(rgba);
        if (engine::Status s = encoder.Value()->AddFrame(rgba.data()); !s) return R::Fail(s.Error());
    }
    if (engine::Status s = encoder.Value()->Finish(); !s) return R::Fail(s.Error());
    // Measured only after Finish, when the encoder has completed the file.
    report.bytes = static_cast<long long>(std::filesystem::file_size(path, ec));
    return report;
}

}  // namespace app
