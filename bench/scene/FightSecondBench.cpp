// One simulated second of two figures following their animation with IK, against the same bodies
// stepped by the physics world alone, in one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "SceneFigure.h"
#include "engine/core/GameObject.h"
#include "engine/scene/PhysicsScene.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

struct TwoFigures {
    std::unique_ptr<Runtime> rt = std::make_unique<Runtime>();
    testsupport::SceneFigure defender, attacker;
    TwoFigures() {
        testsupport::MakeFloor(*rt);
        defender = testsupport::MakeSceneFigure(*rt, {0, 0, 0}, 0, 1);
        attacker = testsupport::MakeSceneFigure(*rt, {0, 0, 0.45f}, 180, 2);  // close enough to touch
        // The defender holds its left hand forward, as a posed block would.
        defender.animator->ik.SetIKPositionWeight(IKGoal::LeftHand, 0.8f);
        defender.animator->ik.SetIKPosition(IKGoal::LeftHand, {-0.2f, 1.3f, 0.35f});
        for (int i = 0; i < 60; ++i) rt->Frame(kFrame);  // settle
    }
};

// Animation, IK, ragdoll drive, physics and contact delivery: the whole simulation of a fight second.
// Counter "world_ms": the part of it spent inside the world's own step (bare Bullet plus our contact
// report), so "overhead" = whole / world is what animation, IK, the drive and delivery add.
void BM_FightSecondFull(benchmark::State& state) {
    TwoFigures scene;
    double worldBefore = scene.rt->Physics().WorldStepSeconds();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) scene.rt->Frame(kFrame);  // 60 frames = 50 fixed steps
    }
    double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double world = scene.rt->Physics().WorldStepSeconds() - worldBefore;
    double n = static_cast<double>(state.iterations());
    state.counters["world_ms"] = world / n * 1e3;
    state.counters["overhead"] = world > 0 ? whole / world : 0;
}
BENCHMARK(BM_FightSecondFull)->Unit(benchmark::kMillisecond);

// The same bodies and joints, stepped by the world alone: no animation, no ragdoll drive, no delivery
// (without their drive the figures sag into a heap, so this is a different load; see world_ms above).
void BM_FightSecondBareWorld(benchmark::State& state) {
    TwoFigures scene;
    PhysicsWorld& world = scene.rt->Physics().World();
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) world.Step();
    }
}
BENCHMARK(BM_FightSecondBareWorld)->Unit(benchmark::kMillisecond);

}  // namespace
