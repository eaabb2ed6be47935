// The promotion video against the frame budget (1/60 s): one picture of a built-in clip decoded at the
// view's size, decoded and uploaded to its texture, and whole play-screen frames with the view's video
// playing, side by side with the view taken away. Each reports the median of its iterations
// (median_ms) and that median as a share of the budget (budget_pct).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "GameWindow.h"
#include "ads/SelfADController.h"
#include "ads/SelfGameAD.h"
#include "content/ads/PromoTemplates.h"
#include "engine/render/UiLayer.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"
#include "engine/window/Window.h"
#include "game/GlobalHandle.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void ReportMedian(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["budget_pct"] = 100.0 * median / kBudgetMs;
}

std::string Clip() { return content::PromoClipFolder() + "/tidal_tanks.mp4"; }

// One picture at the view's size: args are its pixels (the 540 x 960 window's and a 1080 x 1920 phone's).
void BM_PromoDecodeFrame(benchmark::State& state) {
    auto opened = engine::VideoDecoder::Open(Clip());
    if (!opened) {
        state.SkipWithError(opened.Error().c_str());
        return;
    }
    engine::VideoDecoder& decoder = *opened.Value();
    engine::VideoFrame frame;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<double> ms;
    for (auto _ : state) {
        const double t0 = Now();
        auto got = decoder.Next(frame, w, h, true);
        benchmark::DoNotOptimize(frame.rgba.data());
        ms.push_back(1000.0 * (Now() - t0));
        if (!got) {
            state.SkipWithError(got.Error().c_str());
            return;
        }
    }
    ReportMedian(state, ms);
}
BENCHMARK(BM_PromoDecodeFrame)->Args({143, 80})->Args({286, 161})->Iterations(300)->Unit(benchmark::kMicrosecond);

// What a headless run pays per placed view: the file opened and its first picture decoded (then
// nothing per frame, since no drawer fetches pictures).
void BM_PromoOpenFirstPicture(benchmark::State& state) {
    engine::VideoFrame frame;
    std::vector<double> ms;
    for (auto _ : state) {
        const double t0 = Now();
        auto opened = engine::VideoDecoder::Open(Clip());
        if (!opened) {
            state.SkipWithError(opened.Error().c_str());
            return;
        }
        auto got = opened.Value()->Next(frame, 320, 180, true);
        ms.push_back(1000.0 * (Now() - t0));
        if (!got) {
            state.SkipWithError(got.Error().c_str());
            return;
        }
    }
    ReportMedian(state, ms);
}
BENCHMARK(BM_PromoOpenFirstPicture)->Iterations(100)->Unit(benchmark::kMicrosecond);

// The same picture written into its texture, finished by the driver.
void BM_PromoDecodeAndUpload(benchmark::State& state) {
    auto window = engine::Window::Create({.width = 540, .height = 960, .offscreen = true, .vsync = false});
    if (!window) {
        state.SkipWithError(window.Error().c_str());
        return;
    }
    auto opened = engine::VideoDecoder::Open(Clip());
    if (!opened) {
        state.SkipWithError(opened.Error().c_str());
        return;
    }
    engine::VideoDecoder& decoder = *opened.Value();
    engine::VideoFrame frame;
    engine::UiTexture texture;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<double> ms;
    for (auto _ : state) {
        const double t0 = Now();
        auto got = decoder.Next(frame, w, h, true);
        if (!got) {
            state.SkipWithError(got.Error().c_str());
            return;
        }
        engine::UiLayer::UpdateTexture(texture, frame.width, frame.height, frame.rgba.data());
        glFinish();
        ms.push_back(1000.0 * (Now() - t0));
    }
    ReportMedian(state, ms);
}
BENCHMARK(BM_PromoDecodeAndUpload)->Args({143, 80})->Args({286, 161})->Iterations(300)->Unit(benchmark::kMicrosecond);

// Whole frames of the play screen before the help press (when the view is up): arg 1 with the view's
// video playing, 0 with the view removed. One window per process, so both share it.
wintest::GameWindow* SharedWindow() {
    static auto* window = new wintest::GameWindow();
    return window;
}

void BM_PlayScreenFrame(benchmark::State& state) {
    wintest::GameWindow& w = *SharedWindow();
    if (!w.Ok()) {
        state.SkipWithError(w.Error().c_str());
        return;
    }
    const bool videoOn = state.range(0) != 0;
    auto* placement = dynamic_cast<SelfADController*>(GlobalHandle::SelfADController());
    if (!placement) {
        state.SkipWithError("no SelfADController on the hub");
        return;
    }
    // The first level's view, placed again for the "on" run (a removal takes it away).
    if (videoOn && !placement->currentAD) {
        engine::GameObject* canvas = w.Scene().Find("GameCanvas");
        engine::Transform* panel = canvas ? canvas->transform().Find("GamePanel") : nullptr;
        if (panel) placement->RegADShowLayer(panel->gameObject().GetComponent<engine::RectTransform>(), 0.15f, 0.68f);
    }
    if (!videoOn) placement->RemoveADLayer();
    w.Frames(10);
    const bool playing =
        placement->currentAD && placement->currentAD->videoPlayer && placement->currentAD->videoPlayer->isPlaying();
    if (playing != videoOn) {
        state.SkipWithError(videoOn ? "the view's video does not play" : "the view is still up");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const double t0 = Now();
        w.Frames(1);
        const double dt = Now() - t0;
        state.SetIterationTime(dt);
        ms.push_back(1000.0 * dt);
    }
    ReportMedian(state, ms);
}
BENCHMARK(BM_PlayScreenFrame)
    ->ArgName("video")
    ->Arg(1)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(240)
    ->Unit(benchmark::kMillisecond);

}  // namespace
