// Speed of the fighters' physics: one fixed step of two pressed ragdolls, and a second of fighting.
#include <random>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "TestFigure.h"

namespace engine::test {
namespace {

void PressTogether(FigureScene& scene) {
    scene.AddFigure({{0, 0, 0.0f}, {1, 0, 0, 0}});
    scene.AddFigure({{0, 0, 0.5f}, glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0))});
    for (int i = 0; i < 50; ++i) {
        const float move = i < 25 ? 0.15f / 25.0f : 0.0f;
        scene.figures[0].root.position.z += move;
        scene.figures[1].root.position.z -= move;
        scene.Step();
    }
}

// One 0.02 s game step (targets, both ragdolls' drive, the physics step and its contact report).
void BM_TwoRagdollsPressedOneStep(benchmark::State& state) {
    FigureScene scene;
    PressTogether(scene);
    for (auto _ : state) {
        for (auto& f : scene.figures) f.local = Motion::Idle(scene.time, &f.hipsShift);
        scene.Step();
        benchmark::DoNotOptimize(scene.world.Contacts().data());
    }
    state.counters["contacts"] = double(scene.world.Contacts().size());
}
BENCHMARK(BM_TwoRagdollsPressedOneStep)->Unit(benchmark::kMillisecond);

// 50 steps (1 s) of two figures fighting: stepping in, walking, hits every 0.2 s, falls and get-ups.
void BM_TwoFightersOneSecond(benchmark::State& state) {
    FigureScene scene;
    PressTogether(scene);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i, ++step) {
            for (auto& f : scene.figures) f.local = Motion::Walk(scene.time, &f.hipsShift);
            if (step % 10 == 0) {
                const int f = (step / 10) % 2;
                const glm::vec3 chest =
                    scene.world.GetCentreOfMass(scene.figures[size_t(f)].ragdoll->MuscleBody(kHumanoidChest));
                scene.HitAll(f, 120.0f * (1.0f + unit(rng)), glm::vec3(unit(rng), 0.0f, f == 0 ? -1.0f : 1.0f) * 300.0f,
                             chest);
            }
            scene.Step();
        }
    }
}
BENCHMARK(BM_TwoFightersOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine::test
