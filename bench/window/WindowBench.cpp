// The play screen in a 540 x 960 window during a fight: frames per second, the CPU time of a rendered
// frame over all threads (frame_cpu_ms), the game's step alone and the start-up to the first frame.
// CP_GLES=1 draws on an OpenGL ES 3.0 context.
// CP_BENCH_MSAA=N picks the samples (default 0, what software GL gets). CP_BENCH_SHOT=NAME saves the last
// frame as NAME (under CP_WINDOW_OUT or the working folder) to look at what was measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "GameWindow.h"

namespace {

// CPU seconds of every thread of the process (the GL driver's rasteriser threads too): steadier than
// wall time on a shared machine, and on two dedicated cores fps is about 2 / this.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void BM_FightFrame(benchmark::State& state) {
    double created = Seconds();
    wintest::GameWindow w;
    if (!w.Ok()) {
        state.SkipWithError(w.Error().c_str());
        return;
    }
    w.Frames(1);
    double firstFrame = Seconds() - created;
    auto help = w.View().CenterOf("help");
    if (help) {
        w.Pointer().Press(*help);
        w.Frames(1, false);
        w.Pointer().Release();
    }
    w.StepUntilEvent("touch_open", 12.0f);
    double game = 0.0, render = 0.0, renderCpu = 0.0;
    long frames = 0;
    for (auto _ : state) {
        double t0 = Seconds();
        w.Frames(1, false);  // the game's step alone
        double t1 = Seconds(), c1 = CpuSeconds();
        w.Frames(1);  // the same again with the render and present
        double t2 = Seconds();
        renderCpu += CpuSeconds() - c1;
        game += t1 - t0;
        state.SetIterationTime(t2 - t1);
        render += t2 - t1;
        ++frames;
    }
    if (const char* shot = std::getenv("CP_BENCH_SHOT")) w.Save(shot);
    state.counters["fps"] = render > 0.0 ? static_cast<double>(frames) / render : 0.0;
    state.counters["frame_cpu_ms"] = 1000.0 * renderCpu / static_cast<double>(std::max(frames, 1L));
    state.counters["game_step_ms"] = 1000.0 * game / static_cast<double>(std::max(frames, 1L));
    state.counters["startup_s"] = firstFrame;
}
BENCHMARK(BM_FightFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
