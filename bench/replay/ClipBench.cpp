// The counter's clip: encoding its 180 pictures (720 x 1280) with sound as H.264 and AAC, on the
// threads the clip uses (2). Run it on two cores: `taskset -c 0,1 bench/replay/clip_bench`. The
// pictures are a real clip's, decoded once before timing: a clip that COUNTERPOSE_BIN saves under the
// display there is (run it as `xvfb-run -a ...` where there is none), or the file in $CP_CLIP_SOURCE.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/counterpose/ClipMaker.h"
#include "content/AssetPath.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoEncoder.h"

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

}  // namespace
