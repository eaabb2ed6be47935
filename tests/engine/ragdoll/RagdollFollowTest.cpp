/*
 * Measures how closely the ragdoll's bones keep to their animated targets while it stands, turns
 * and walks. Each test sets a root and a local pose, steps the scene and feeds that step's follow
 * error into FollowStats, while EventCounts notes any loss of balance. Limits on the median and
 * the worst error are checked at the end of the run.
 */
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "TestFigure.h"

namespace engine::test {
namespace {

// Per-step follow errors over a run, summarised.
struct FollowStats {
    std::vector<float> medians;
    float worst = 0.0f;
    // Keeps one median per step but a single running maximum, so one stray bone in one step shows
    // up in worst and hardly at all in Median.
    void Add(const FigureScene::Follow& f) {
        medians.push_back(f.median);
        worst = std::max(worst, f.worst);
    }
    // Sorts in place, so the step order is lost after the first call. An even count gives the
    // upper of the two middle values, and an empty run gives 0.
    float Median() {
        std::sort(medians.begin(), medians.end());
        return medians.empty() ? 0.0f : medians[medians.size() / 2];
    }
};

// Attach replaces the ragdoll's handlers with ones that capture this, so the counter must not move
// or die while the ragdoll is still being stepped.
struct EventCounts {
    int lost = 0, getUp = 0, regained = 0;
    void Attach(Ragdoll& r) {
        r.events.onLostBalance = [this] { ++lost; };
        r.events.onGetUp = [this](bool) { ++getUp; };
        r.events.onRegainedBalance = [this] { ++regained; };
    }
};

TEST(RagdollFollow, StandingIdleStaysUpForAMinuteWithEveryBoneNearItsTarget) {
    FigureScene scene;
    const int f = scene.AddFigure({});
    ASSERT_GE(f, 0);
    EventCounts events;
    events.Attach(*scene.figures[0].ragdoll);
    FollowStats stats;
    for (int step = 0; step < 3000; ++step) {  // 60 s
        scene.figures[0].local = Motion::Idle(scene.time, &scene.figures[0].hipsShift);
        scene.Step();
        // The first 25 steps, half a second, are left out while the figure settles.
        if (step >= 25) stats.Add(scene.FollowError(f));
    }
    const float median = stats.Median();
    std::printf("idle follow: median %.2f cm, worst %.2f cm\n", median * 100.0f, stats.worst * 100.0f);
    RecordProperty("idle_median_cm", std::to_string(median * 100.0f));
    RecordProperty("idle_worst_cm", std::to_string(stats.worst * 100.0f));
    EXPECT_EQ(scene.figures[0].ragdoll->State(), RagdollState::Puppet);
    EXPECT_EQ(events.lost, 0);
    EXPECT_LT(median, 0.02f);
    EXPECT_LT(stats.worst, 0.05f);
}

TEST(RagdollFollow, FollowsTurnsOnTheSpot) {
    for (const float degrees : {90.0f, 180.0f}) {
        FigureScene scene;
        const int f = scene.AddFigure({});
        EventCounts events;
        events.Attach(*scene.figures[0].ragdoll);
        FollowStats stats;
        for (int step = 0; step < 150; ++step) {  // turn over 1 s, then hold 2 s
            const float u = std::clamp(float(step) / 50.0f, 0.0f, 1.0f);
            // Smoothstep starts and stops the turn without a jerk: at u = 0.25 it gives 0.156, or
            // 14 of 90 degrees. Halfway through, it runs at 1.5 times the mean rate, 270 degrees
            // per second for the half turn.
            const float eased = u * u * (3.0f - 2.0f * u);
            scene.figures[0].root.rotation = glm::angleAxis(glm::radians(degrees * eased), glm::vec3(0, 1, 0));
            scene.figures[0].local = Motion::Idle(scene.time, &scene.figures[0].hipsShift);
            scene.Step();
            stats.Add(scene.FollowError(f));
        }
        const float median = stats.Median();
        std::printf("turn %.0f: median %.2f cm, worst %.2f cm\n", degrees, median * 100.0f, stats.worst * 100.0f);
        EXPECT_EQ(events.lost, 0) << degrees;
        EXPECT_LT(median, 0.03f) << degrees;
        EXPECT_LT(stats.worst, 0.08f) << degrees;
        const glm::quat chest = scene.figures[0].ragdoll->BonePose(kHumanoidChest).rotation;
        const glm::quat target = scene.figures[0].ragdoll->TargetPose(kHumanoidChest).rotation;
        // The dot product of two unit quaternions is the cosine of half the angle between them,
        // hence 5 degrees halved and a limit near 0.99905. The absolute value is needed because q
        // and -q are the same rotation.
        EXPECT_GT(std::abs(glm::dot(chest, target)), std::cos(glm::radians(5.0f) / 2.0f)) << degrees;
    }
}

TEST(RagdollFollow, WalksWithTheRootMovedByCodeWithoutSlidingOrJitter) {
    FigureScene scene;
    const int f = scene.AddFigure({});
    EventCounts events;
    events.Attach(*scene.figures[0].ragdoll);
    const float speed = 1.2f;  // m/s, one cycle per 1.1 s
    FollowStats stats;
    std::vector<glm::vec3> offsets;           // hips body minus hips target, per step
    for (int step = 0; step < 300; ++step) {  // 6 s
        FigureScene::Figure& fig = scene.figures[0];
        // Speeds up over the first half second so the root does not jump from rest to full speed;
        // at 0.25 s it moves at 0.6 m/s.
        const float ramp = std::min(1.0f, scene.time / 0.5f);
        fig.root.position.z += speed * ramp * scene.world.FixedStep();
        fig.local = Motion::Walk(scene.time / 1.1f, &fig.hipsShift);
        scene.Step();
        if (step >= 25) {
            stats.Add(scene.FollowError(f));
            offsets.push_back(fig.hipsOffset);
        }
    }
    // Jitter: step-to-step wobble of the hips around its target (second difference), RMS.
    float jitter = 0.0f;
    for (size_t i = 2; i < offsets.size(); ++i) {
        // A constant offset or a steady drift cancels out: 1, 2, 3 gives 0, while a wobble of 1,
        // 2, 1 gives -2. Only shaking is left to count.
        const glm::vec3 d2 = offsets[i] - 2.0f * offsets[i - 1] + offsets[i - 2];
        jitter += glm::dot(d2, d2);
    }
    // Steps 25 to 299 give 275 offsets and so 273 second differences.
    jitter = std::sqrt(jitter / float(offsets.size() - 2));
    const float median = stats.Median();
    // The walk goes towards +z, so hips trailing their target have a negative offset and a
    // positive lag. Only the last step is looked at.
    const float lag = -scene.figures[0].hipsOffset.z;
    std::printf("walk: median %.2f cm, worst %.2f cm, hips lag %.2f cm, jitter %.3f mm\n", median * 100.0f,
                stats.worst * 100.0f, lag * 100.0f, jitter * 1000.0f);
    EXPECT_EQ(events.lost, 0);
    EXPECT_LT(median, 0.03f);
    EXPECT_LT(stats.worst, 0.10f);
    EXPECT_LT(std::abs(lag), 0.03f);  // no sliding behind the moved root
    EXPECT_LT(jitter, 0.001f);
}

}  // namespace
}  // namespace engine::test
