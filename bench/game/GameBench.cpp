// Start-up of the game and its local store.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "content/PlayScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Pointer.h"
#include "game/GameController.h"
#include "game/GameDefine.h"
#include "game/GamePanel.h"
#include "game/GlobalHandle.h"
#include "replay/CounterReplay.h"
#include "replay/ReplayPointer.h"
#include "storage/SQL.h"
#include "util/Tools.h"

namespace {

std::string FreshFolder(const char* tag, int n) {
    std::string dir =
        (std::filesystem::temp_directory_path() / ("cp-bench-" + std::string(tag) + std::to_string(n))).string();
    std::filesystem::remove_all(dir);
    return dir;
}

// Start-up to the end of the first frame: hub, database, level sequence, play scene.
void StartOnce() {
    engine::Runtime rt;
    rt.GetScene().SetBuilder(content::BuildPlayScene);
    rt.GetScene().Load();
    rt.Frame(1.0f / 60);
}

void BM_StartUpFreshInstall(benchmark::State& state) {
    engine::SetLogToStderr(false);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Device::SetDataFolder(FreshFolder("fresh", n++ % 4));
        state.ResumeTiming();
        StartOnce();
    }
}
BENCHMARK(BM_StartUpFreshInstall)->Unit(benchmark::kMillisecond);

void BM_StartUpExistingData(benchmark::State& state) {
    engine::SetLogToStderr(false);
    engine::Device::SetDataFolder(FreshFolder("existing", 0));
    StartOnce();  // makes the data
    for (auto _ : state) StartOnce();
}
BENCHMARK(BM_StartUpExistingData)->Unit(benchmark::kMillisecond);

struct Store {
    engine::Runtime rt;
    SQL* sql;
    Store() {
        engine::Device::SetDataFolder(FreshFolder("sql", 0));
        sql = rt.GetScene().CreateGameObject("SQL")->AddComponent<SQL>();
        sql->SetValue("LevelInfo", {std::string(480, '1'), "5"});
    }
};

void BM_GetValue(benchmark::State& state) {
    Store store;
    std::string a;
    for (auto _ : state) {
        store.sql->GetValue("LevelInfo", [&](std::string va, std::string) { a = std::move(va); });
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_GetValue)->Unit(benchmark::kMicrosecond);

void BM_SetValue(benchmark::State& state) {
    Store store;
    int i = 0;
    for (auto _ : state) store.sql->SetValue("LevelInfo", {std::string(480, '1'), std::to_string(i++)});
}
BENCHMARK(BM_SetValue)->Unit(benchmark::kMicrosecond);

void BM_MakeRandeLevel(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(GameDefine::MakeRandeLevel());
}
BENCHMARK(BM_MakeRandeLevel)->Unit(benchmark::kMicrosecond);

// A running fight: the intro level with help pressed, the attacker approaching and attacking.
struct Fight {
    engine::Runtime rt;
    Fight() {
        engine::SetLogToStderr(false);
        engine::Device::SetDataFolder(FreshFolder("fight", 0));
        rt.GetScene().SetBuilder(content::BuildPlayScene);
        rt.GetScene().Load();
        for (int i = 0; i < 30; ++i) rt.Frame(1.0f / 60);
        if (engine::GameObject* root = rt.GetScene().Find("GameController")) {
            if (auto* controller = root->GetComponent<GameController>(); controller && controller->gamePanel) {
                controller->gamePanel->Btn_ClickToHelp();
            }
        }
    }
};

// One game second of the whole game during a fight: both figures, their controllers, physics,
// contacts, the play screen, the camera (no rendering). Target: 1/150 s or less.
void BM_FullFightSecond(benchmark::State& state) {
    Fight fight;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) fight.rt.Frame(1.0f / 60);
    }
}
BENCHMARK(BM_FullFightSecond)->Unit(benchmark::kMillisecond);

// The same second with the replay's recording off (0) and on (1), side by side: the pointer recorder
// around a pointer that moves every frame (a sample each frame, the most there can be) and the counter
// replay's pose records of both bodies. Target: recording costs at most 2 % of the second.
void BM_FullFightSecondRecording(benchmark::State& state) {
    const bool recording = state.range(0) != 0;
    std::vector<replay::PointerSample> samples;
    for (auto _ : state) {
        // Every iteration plays the same second from the same start, so the two sides compare.
        state.PauseTiming();
        {
            auto pointer = std::make_unique<engine::ScriptPointer>();
            engine::ScriptPointer* moving = pointer.get();
            samples.clear();
            if (recording) {
                engine::Pointer::SetSource(std::make_unique<replay::RecordingPointer>(std::move(pointer), samples));
            } else {
                engine::Pointer::SetSource(std::move(pointer));
            }
            Tools::SetRandomSeed(7);
            auto fight = std::make_unique<Fight>();
            engine::Pointer::Attach(fight->rt.GetEngine());
            if (engine::GameObject* go = fight->rt.GetScene().Find("CounterReplay")) {
                if (auto* r = go->GetComponent<CounterReplay>()) r->enabled = recording;
            }
            // Into the attack: the figures move and touch.
            for (int i = 0; i < 240; ++i) fight->rt.Frame(1.0f / 60);
            state.ResumeTiming();
            for (int i = 0; i < 60; ++i) {
                moving->MoveTo({100.0f + 0.5f * static_cast<float>(i), 300.0f});
                fight->rt.Frame(1.0f / 60);
            }
            state.PauseTiming();
            fight.reset();
            engine::Pointer::Reset();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullFightSecondRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The recording alone, over one second of a live fight's frames: the pointer recorder's 60 polls (each
// one a sample) and the counter replay's 60 pose records of both bodies, the rest of the frame left
// out. Side-by-side timings of a whole second scatter by more than the 2 % this is held to; this is the
// figure to set against BM_FullFightSecond.
void BM_RecordingOneSecond(benchmark::State& state) {
    Tools::SetRandomSeed(7);
    Fight fight;
    for (int i = 0; i < 240; ++i) fight.rt.Frame(1.0f / 60);
    CounterReplay* replay = nullptr;
    if (engine::GameObject* go = fight.rt.GetScene().Find("CounterReplay")) replay = go->GetComponent<CounterReplay>();
    if (!replay) {
        state.SkipWithError("the play scene has no counter replay");
        return;
    }
    std::vector<replay::PointerSample> samples;
    auto inner = std::make_unique<engine::ScriptPointer>();
    engine::ScriptPointer* moving = inner.get();
    replay::RecordingPointer recorder(std::move(inner), samples);
    engine::PointerFrame previous;
    float x = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            moving->MoveTo({100.0f + (x += 0.5f), 300.0f});
            engine::PointerFrame next;
            recorder.Poll(previous, next);
            previous = next;
            replay->LateUpdate();
        }
        if (samples.size() > 100000) samples.clear();
    }
    benchmark::DoNotOptimize(samples.data());
}
BENCHMARK(BM_RecordingOneSecond)->Unit(benchmark::kMicrosecond);

// Reloading the play scene with both figures built (as next and skip do). Target: 10 ms or less.
void BM_ReloadPlayScene(benchmark::State& state) {
    Fight fight;
    for (auto _ : state) {
        fight.rt.GetScene().RequestLoad();
        fight.rt.Frame(1.0f / 60);  // the load happens at the end of this frame
    }
}
BENCHMARK(BM_ReloadPlayScene)->Unit(benchmark::kMillisecond);

}  // namespace
