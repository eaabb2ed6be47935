// Start-up of the game and its local store.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "content/PlayScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/runtime/Runtime.h"
#include "game/GameController.h"
#include "game/GameDefine.h"
#include "game/GamePanel.h"
#include "game/GlobalHandle.h"
#include "storage/SQL.h"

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
