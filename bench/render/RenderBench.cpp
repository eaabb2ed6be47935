// Play-screen frame cost at 540 x 960: whole frames (GL included, finished), the CPU-side work
// outside the driver (gathering solids, shaping and batching the interface), and start-up to the
// first frame. Run under `xvfb-run -a` when there is no display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "TestStage.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/window/Window.h"

namespace engine {
namespace {

constexpr int kW = 540, kH = 960;

struct Context {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    Engine engine;
    TestStage stage;
};

Context* Shared() {
    static Context* ctx = [] {
        auto* c = new Context();
        auto w = Window::Create({.width = kW, .height = kH, .offscreen = true, .vsync = false});
        if (!w) return c;
        c->window = std::move(w.Value());
        auto r = Renderer::Create();
        if (r) c->renderer = std::move(r.Value());
        c->stage = BuildTestStage(c->engine.GetScene());
        return c;
    }();
    return ctx;
}

// The play screen's interface during a fight: label, toggle, two markers, a prompt and sparks.
void DrawPlayUi(UiLayer& ui, const TestStage& stage, float t) {
    ui.Text({.text = "Level 12", .position = {540, 1740}, .size = 92});
    ui.Rect({.centre = {960, 1780}, .size = {120, 120}, .colour = {1, 1, 1, 0.85f}, .radius = 60});
    for (glm::vec3 limb : {glm::vec3(-0.3f, 0.84f, 0.2f), glm::vec3(-0.1f, 0.04f, 0.06f)}) {
        glm::vec3 s = stage.camera.WorldToScreen(limb, kW, kH);
        ui.Rect({.centre = {s.x * 2, s.y * 2},
                 .size = {130, 130},
                 .colour = {1, 1, 1, 0.3f},
                 .radius = 65,
                 .softness = 16});
        ui.Rect({.centre = {s.x * 2, s.y * 2}, .size = {70, 70}, .colour = {1, 0.9f, 0.3f, 0.9f}, .radius = 35});
    }
    ui.Text({.text = "帮助他！", .position = {540, 342}, .size = 70, .language = "zh-Hans"});
    for (int i = 0; i < 30; ++i) {
        float a = static_cast<float>(i) * 0.7f + t;
        ui.Particle({540 + 300 * std::cos(a), 1000 + 240 * std::sin(a * 1.3f)}, 36.0f, {1, 0.7f, 0.2f, 0.8f});
    }
}

void BM_PlayScreenFrame(benchmark::State& state) {
    Context* c = Shared();
    auto made = c->renderer ? Renderer::Create({.msaaSamples = static_cast<int>(state.range(0))})
                            : Result<std::unique_ptr<Renderer>>::Fail("no context");
    Renderer* renderer = made ? made.Value().get() : nullptr;
    if (!renderer) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        AnimateTestStage(c->engine.GetScene(), t);
        renderer->BeginFrame(kW, kH);
        renderer->DrawScene(c->engine.GetScene(), c->stage.camera, {});
        UiLayer& ui = renderer->Ui();
        ui.Begin(kW, kH, UiLayer::ScaleFor({kW, kH}));
        DrawPlayUi(ui, c->stage, t);
        ui.End();
        renderer->EndFrame(true);
        c->window->Present();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["solids"] = renderer->Scenes().InstanceCount();
}
BENCHMARK(BM_PlayScreenFrame)
    ->ArgName("msaa")
    ->Arg(4)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// What the CPU does per frame before any GL call: gathering the solids and building the interface's
// vertices (shaping is cached, glyphs already in the atlas).
void BM_CpuSideOfAFrame(benchmark::State& state) {
    Context* c = Shared();
    if (!c->renderer) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    UiLayer& ui = c->renderer->Ui();
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        AnimateTestStage(c->engine.GetScene(), t);
        c->renderer->Scenes().Collect(c->engine.GetScene());
        ui.Begin(kW, kH, UiLayer::ScaleFor({kW, kH}));  // drops the last iteration's unflushed vertices
        DrawPlayUi(ui, c->stage, t);
    }
    ui.Begin(kW, kH, 0.5f);
}
BENCHMARK(BM_CpuSideOfAFrame)->Unit(benchmark::kMicrosecond);

// A fresh window and renderer through the first presented frame.
void BM_StartupToFirstFrame(benchmark::State& state) {
    Context* c = Shared();  // keeps the shared one alive so fonts and driver are warm as in a real start
    for (auto _ : state) {
        auto w = Window::Create({.width = kW, .height = kH, .offscreen = true, .vsync = false});
        if (!w) {
            state.SkipWithError(w.Error().c_str());
            return;
        }
        auto r = Renderer::Create();
        if (!r) {
            state.SkipWithError(r.Error().c_str());
            return;
        }
        r.Value()->BeginFrame(kW, kH);
        r.Value()->DrawScene(c->engine.GetScene(), c->stage.camera, {});
        UiLayer& ui = r.Value()->Ui();
        ui.Begin(kW, kH, 0.5f);
        DrawPlayUi(ui, c->stage, 0.0f);
        ui.End();
        r.Value()->EndFrame(true);
        w.Value()->Present();
        glFinish();
        r.Value().reset();
    }
}
BENCHMARK(BM_StartupToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace engine
