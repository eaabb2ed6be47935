// The counter's clip. BM_EncodeCounterClip: encoding its 180 pictures (720 x 1280) with sound as H.264
// and AAC, on the threads the clip uses (2); the pictures are a real clip's, decoded once before timing:
// a clip that COUNTERPOSE_BIN saves under the display there is, or the file in $CP_CLIP_SOURCE.
// BM_FramesWhileSavingClip: the win screen in a 540 x 960 window while the player's clip is made, each
// iteration one whole clip; worst_frame_ms is the median over the iterations of the longest frame
// (wall time of step, render, the clip's share and present), idle_worst_frame_ms the same for as many
// frames of the win screen without a clip. Run it on two cores, under a display (`xvfb-run -a` where
// there is none): `taskset -c 0,1 xvfb-run -a bench/replay/clip_bench`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameWindow.h"

#include "apps/counterpose/ClipMaker.h"
#include "content/AssetPath.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoEncoder.h"
#include "replay/CounterReplay.h"

namespace {
namespace fs = std::filesystem;

const std::vector<std::vector<std::uint8_t>>& Pictures() {
    static std::vector<std::vector<std::uint8_t>> pictures = [] {
        std::vector<std::vector<std::uint8_t>> out;
        std::string source = std::getenv("CP_CLIP_SOURCE") ? std::getenv("CP_CLIP_SOURCE") : "";
        const fs::path dir = fs::temp_directory_path() / "cp-clip-bench";
        if (source.empty()) {
            fs::remove_all(dir);
            source = (dir / "source.mp4").string();
            const std::string run = std::string(COUNTERPOSE_BIN) +
                                    " --headless --autoplay --levels 1 --seed 7 --data-dir " + (dir / "data").string() +
                                    " --clip-on-win " + source + " >/dev/null 2>&1";
            if (std::system(run.c_str()) != 0) return out;
        }
        auto decoder = engine::VideoDecoder::Open(source);
        if (!decoder) return out;
        engine::VideoFrame frame;
        while (out.size() < 180) {
            auto more = decoder.Value()->Next(frame, 720, 1280, false);
            if (!more || !more.Value()) break;
            out.push_back(frame.rgba);
        }
        return out;
    }();
    return pictures;
}

void BM_EncodeCounterClip(benchmark::State& state) {
    const auto& pictures = Pictures();
    if (pictures.size() != 180) {
        state.SkipWithError("no source clip: run under a display (xvfb-run -a) or set CP_CLIP_SOURCE");
        return;
    }
    auto track = app::ImpactTrack(content::AssetPath("sounds/spear_hit.wav"), 6.0, 4.6, 44100);
    if (!track) {
        state.SkipWithError(track.Error().c_str());
        return;
    }
    const std::string path = (fs::temp_directory_path() / "cp-clip-bench-out.mp4").string();
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        engine::VideoEncodeDef def;
        def.threads = 2;
        def.audio = track.Value();
        auto encoder = engine::VideoEncoder::Open(path, def);
        if (!encoder) {
            state.SkipWithError(encoder.Error().c_str());
            return;
        }
        for (const auto& p : pictures) {
            if (!encoder.Value()->AddFrame(p.data())) {
                state.SkipWithError("encoding failed");
                return;
            }
        }
        if (!encoder.Value()->Finish()) state.SkipWithError("finishing failed");
        encoder.Value().reset();
        bytes = fs::file_size(path);
    }
    state.counters["clip_kB"] = static_cast<double>(bytes) / 1024.0;
    state.counters["frames"] = static_cast<double>(pictures.size());
}
BENCHMARK(BM_EncodeCounterClip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// The longest of `frames` rendered frames, wall seconds; `until` ends them early.
double WorstFrame(wintest::GameWindow& w, int frames, const std::function<bool()>& until, int& run) {
    double worst = 0.0;
    for (run = 0; run < frames && !(until && until()); ++run) {
        const double t0 = Seconds();
        w.Frames(1);
        worst = std::max(worst, Seconds() - t0);
    }
    return worst;
}

void BM_FramesWhileSavingClip(benchmark::State& state) {
    wintest::GameWindow w;
    if (!w.Ok()) {
        state.SkipWithError(w.Error().c_str());
        return;
    }
    CounterReplay* replay = nullptr;
    if (wintest::WinFirstLevel(w)) {
        for (int i = 0; i < 120 && !(replay && replay->Playing()); ++i) {
            w.Frames(1, false);
            replay = w.Replay().Replay();
        }
    }
    if (!replay || !replay->Playing()) {
        state.SkipWithError("no counter replay: the autoplay bot won no level");
        return;
    }
    std::vector<double> worst, idleWorst, made, frames;
    for (auto _ : state) {
        // The same screen with the button back as it was: each iteration saves one clip.
        replay->ShowClipState(CounterReplay::ClipState::None);
        const auto at = w.View().CenterOf("clip");
        if (!at) {
            state.SkipWithError("no clip button");
            return;
        }
        int idleFrames = 0, savingFrames = 0;
        idleWorst.push_back(WorstFrame(w, 60, {}, idleFrames));
        const size_t savedBefore = w.Replay().SavedClips().size();
        const double t0 = Seconds();
        wintest::TapAt(w, *at);
        worst.push_back(WorstFrame(
            w, 5000, [&] { return w.Replay().ClipsInMaking() == 0; }, savingFrames));
        made.push_back(Seconds() - t0);
        frames.push_back(savingFrames);
        state.SetIterationTime(made.back());
        if (w.Replay().SavedClips().size() != savedBefore + 1) {
            state.SkipWithError("the clip was not saved");
            return;
        }
    }
    state.counters["worst_frame_ms"] = 1000.0 * Median(worst);
    state.counters["idle_worst_frame_ms"] = 1000.0 * Median(idleWorst);
    state.counters["frames_while_saving"] = Median(frames);
    state.counters["made_s"] = Median(made);
}
BENCHMARK(BM_FramesWhileSavingClip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
