// Start-up of the game and its local store.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "content/PlayScene.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/runtime/Runtime.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"
#include "storage/SQL.h"

namespace {

std::string FreshFolder(const char* tag, int n) {
    std::string dir = (std::filesystem::temp_directory_path() / ("cp-bench-" + std::string(tag) + std::to_string(n))).string();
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

}  // namespace
