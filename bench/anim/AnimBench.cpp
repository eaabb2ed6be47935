// Cost of one figure's animation frame: animator update (state machine, sampling, cross-fade) and the
// biped IK solve, on the standard humanoid with clips keyed on every body bone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/anim/StandardHumanoid.h"
#include "engine/ik/BipedIKSolveJob.h"

namespace engine {
namespace {

// A clip keying every bone of the body at 30 keys per second with a gentle swing.
std::shared_ptr<Clip> BusyClip(std::string name, float length, float amplitude) {
    auto clip = std::make_shared<Clip>(Clip{.name = std::move(name), .length = length, .loop = true});
    // One key more than the intervals, so that both ends are keyed: 2 seconds give 61 keys, from
    // 0.0 to 2.0. The division by keys - 1 below needs a length that gives at least two.
    const int keys = static_cast<int>(length * 30.0f) + 1;
    for (int b = 0; b < 21; ++b) {
        RotationTrack track{.bone = static_cast<HumanoidBone>(b)};
        for (int k = 0; k < keys; ++k) {
            const float t = length * static_cast<float>(k) / static_cast<float>(keys - 1);
            // One full sine cycle per clip, so the last key matches the first and the loop closes
            // smoothly. The bone's index shifts the phase, which keeps the bones from all moving
            // in step; amplitude is in degrees.
            const float angle = amplitude * std::sin(6.2831853f * t / length + static_cast<float>(b));
            track.keys.push_back({t, glm::angleAxis(glm::radians(angle), glm::vec3(1, 0, 0))});
        }
        clip->tracks.push_back(std::move(track));
    }
    // The hips sink by 0.05 at mid-clip and return to where they began, again closing the loop.
    clip->hipsKeys = {{0.0f, {0, 0, 0}}, {length * 0.5f, {0, -0.05f, 0}}, {length, {0, 0, 0}}};
    return clip;
}

struct Figure {
    // Declared ahead of animator, which is constructed from it; members are initialised in
    // declaration order.
    Skeleton skeleton = *Skeleton::Create(MakeStandardHumanoid());
    Animator animator{skeleton};
    BipedIK ik;
    SkeletonPose pose;
    WorldPose world;

    Figure() {
        AnimatorControllerDef def{.name = "bench",
                                  .clips = {BusyClip("Idle", 2.0f, 10.0f), BusyClip("Walk", 1.0f, 30.0f)}};
        // This one Bool drives both transitions: true leads from Idle to Walk, false leads back.
        def.parameters = {{.name = "Walk", .type = AnimatorParameterType::Bool}};
        def.layers = {
            {.name = "Base",
             .states = {{.name = "Idle", .tag = "Idle", .clip = "Idle"},
                        {.name = "Walk", .tag = "Walk", .clip = "Walk"}},
             .transitions =
                 {{.from = "Idle", .to = "Walk", .conditions = {{ConditionMode::If, "Walk"}}, .duration = 0.25f},
                  {.from = "Walk", .to = "Idle", .conditions = {{ConditionMode::IfNot, "Walk"}}, .duration = 0.25f}},
             .ikPass = true}};
        animator.SetController(AnimatorController::Create(def));
        // The callback keeps this, so a Figure must not be copied or moved once built. The
        // benchmarks each hold theirs as a local.
        animator.SetIKPass([this](Animator&, int) {
            ik.SetIKPositionWeight(IKGoal::LeftHand, 0.8f);
            ik.SetIKPositionWeight(IKGoal::LeftFoot, 0.8f);
            ik.SetIKPositionWeight(IKGoal::RightFoot, 0.8f);
            ik.SetIKPosition(IKGoal::LeftHand, {-0.4f, 1.1f, 0.3f});
            ik.SetIKPosition(IKGoal::LeftFoot, {-0.1f, 0.3f, 0.3f});
            ik.SetIKPosition(IKGoal::RightFoot, {0.1f, 0.08f, -0.05f});
        });
    }
    void Frame(int frame) {
        // Keep a cross-fade running about half the time.
        if (frame % 20 == 0) animator.SetBool("Walk", (frame / 20) % 2 == 0);
        animator.Update(1.0f / 60.0f);
    }
    void Solve() {
        // Taken from the animator each time, so a solve starts from the animated pose and not from
        // what the previous solve left in the member. The assignment is part of the measured time.
        pose = animator.GetPose();
        BipedIKSolveJob{.skeleton = &skeleton, .ik = &ik, .pose = &pose, .world = &world}.Run();
    }
};

void BM_AnimatorUpdate(benchmark::State& state) {
    Figure f;
    int frame = 0;
    for (auto _ : state) {
        // The counter has to advance, or the Walk parameter would never switch.
        f.Frame(frame++);
        benchmark::DoNotOptimize(f.animator.GetPose().localRotations.data());
    }
}
BENCHMARK(BM_AnimatorUpdate);

void BM_BipedIKSolve(benchmark::State& state) {
    Figure f;
    // Run once, outside the timed loop: the goals are set only in the IK pass callback, and the
    // solve needs an animated pose. The iterations then all work on the same frame.
    f.Frame(0);
    for (auto _ : state) {
        f.Solve();
        // Makes the result count as used, so the compiler can't drop the work that produced it.
        benchmark::DoNotOptimize(f.world.positions.data());
    }
}
BENCHMARK(BM_BipedIKSolve);

// Update and solve together, with the pose changing from frame to frame, unlike the solve
// benchmark's fixed one.
void BM_FigureFrame(benchmark::State& state) {
    Figure f;
    int frame = 0;
    for (auto _ : state) {
        f.Frame(frame++);
        f.Solve();
        benchmark::DoNotOptimize(f.world.positions.data());
    }
}
BENCHMARK(BM_FigureFrame);

}  // namespace
}  // namespace engine
