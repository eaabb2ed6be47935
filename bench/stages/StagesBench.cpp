#include <cstdlib>

#include <benchmark/benchmark.h>

#include "content/AssetPath.h"
#include "content/animators/DefenderController.h"
#include "content/animators/PoseKeys.h"
#include "content/stages/StageTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Runtime.h"

namespace {

// All seven sceneries built under one node and destroyed again: what a level load pays, times seven.
void BM_BuildAllSceneries(benchmark::State& state) {
    engine::Runtime rt;
    engine::Scene& scene = rt.GetScene();
    content::StageTemplates();  // the data file is read once per run, not per level
    for (auto _ : state) {
        engine::GameObject* node = scene.CreateGameObject("SceneNode");
        for (const engine::Template& stage : content::StageTemplates()) scene.Instantiate(stage, &node->transform());
        benchmark::DoNotOptimize(node);
        scene.DestroyImmediate(node);
    }
}
BENCHMARK(BM_BuildAllSceneries)->Unit(benchmark::kMillisecond);

// The defender's controller from its asset file: parse, synthesise eleven clips, validate.
void BM_BuildDefenderController(benchmark::State& state) {
    for (auto _ : state) {
        auto clips = content::LoadPoseClips(content::AssetPath(content::kDefenderClipsFile));
        auto controller = content::BuildDefenderController(clips.Value());
        benchmark::DoNotOptimize(controller);
    }
}
BENCHMARK(BM_BuildDefenderController)->Unit(benchmark::kMillisecond);

}  // namespace
