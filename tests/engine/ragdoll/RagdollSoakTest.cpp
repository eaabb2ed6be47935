/*
 * Runs two facing figures through a long series of pseudo-random hits and checks after every step
 * that all bodies are finite and near the arena's centre. Targets switch between idling and
 * walking on the spot, and the get-up handler moves a figure's root to where it lies, within a
 * limit. That limit keeps the drift of repeated falls from carrying a figure out of the box.
 */
#include <random>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "TestFigure.h"

namespace engine::test {
namespace {

// Ten minutes of game time, two figures face to face, a thousand random hits (some huge).
TEST(RagdollSoak, ThousandRandomHitsKeepEveryBodyFiniteAndInsideTheArena) {
    FigureScene scene;
    scene.AddFigure({{0, 0, 0}, {1, 0, 0, 0}});
    scene.AddFigure({{0, 0, 0.9f}, glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0))});
    const Pose homes[2] = {scene.figures[0].root, scene.figures[1].root};
    for (int f = 0; f < 2; ++f) {
        // f is captured by value because the loop variable is gone when the event fires; scene and
        // homes are captured by reference and must outlive the run.
        scene.figures[size_t(f)].ragdoll->events.onGetUp = [&scene, f, &homes](bool) {
            // Get up where it lies, but never further than 2 m from home.
            Pose root = scene.figures[size_t(f)].ragdoll->GetUpRootPose();
            const glm::vec3 away = root.position - homes[f].position;
            // A body 3 m from home gets its root 2 m out in the same direction.
            if (glm::length(away) > 2.0f) root.position = homes[f].position + glm::normalize(away) * 2.0f;
            scene.figures[size_t(f)].root = root;
        };
    }
    // With a fixed seed the same build replays the same hits, but one extra draw anywhere changes
    // all that follow.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const int steps = 30000;  // 600 s
    const int hitEvery = steps / 1000;
    int hits = 0;
    int lostBalance = 0;
    for (auto& f : scene.figures) f.ragdoll->events.onLostBalance = [&] { ++lostBalance; };
    for (int step = 0; step < steps; ++step) {
        for (auto& f : scene.figures) {
            // Blocks of 500 steps, 10 s each: two of idling, then one of walking.
            f.local =
                (step / 500) % 3 == 2 ? Motion::Walk(scene.time, &f.hipsShift) : Motion::Idle(scene.time, &f.hipsShift);
        }
        // Hits land on steps 15, 45 and so on up to 29985, which makes exactly 1000.
        if (step % hitEvery == hitEvery / 2) {
            const int f = hits % 2;
            Ragdoll& r = *scene.figures[size_t(f)].ragdoll;
            // The small added vector keeps an all-zero draw from being normalised into NaN.
            const glm::vec3 dir = glm::normalize(glm::vec3(unit(rng), 0.3f * unit(rng), unit(rng)) + glm::vec3(1e-3f));
            const float force = 600.0f * (0.5f + 0.5f * unit(rng));
            const float unpin = 200.0f * (1.0f + unit(rng));
            const glm::vec3 point = scene.world.GetCentreOfMass(r.MuscleBody(kHumanoidChest)) +
                                    0.3f * glm::vec3(unit(rng), unit(rng), unit(rng));
            if (hits % 3 == 0) {
                scene.HitAll(f, unpin, dir * force, point);
            } else {
                // Maps -1..1 onto muscle indices from 0 to the last. A single muscle takes triple
                // force, up to 1800 N.
                r.Hit(int((unit(rng) * 0.5f + 0.5f) * float(kHumanoidMuscleCount - 1)), unpin, dir * force * 3.0f,
                      point);
            }
            ++hits;
        }
        scene.Step();
        ASSERT_TRUE(scene.AllInside({0, 1, 0.45f}, 5.0f)) << "step " << step;
    }
    EXPECT_EQ(hits, 1000);
    std::printf("soak: %d hits, %d losses of balance\n", hits, lostBalance);
}

}  // namespace
}  // namespace engine::test
