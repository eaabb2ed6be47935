/*
 * Drives sequences of tweens, pauses and callbacks through the shared TweenManager and checks
 * values, callback order and lifetime. Time advances by the steps a test hands to the manager, so
 * each test chooses whether a step ends inside an element, on a boundary or several passes later.
 * The pulse tests compare the animated alpha with a separate formula or with values worked out by
 * hand. The rest cover looping, joined and nested elements, kills from inside and outside, and
 * owners that die midway.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "engine/tween/Sequence.h"

namespace {

using engine::Ease;
using engine::EaseValue;
using engine::Sequence;
using engine::Tween;
using engine::TweenManager;

// The prompt pulse: fade in over 1 s, hold 0.3 s, fade out over 0.7 s, without end.
float ExpectedPulseAlpha(double time) {
    // The remainder folds any time into one 2 s pass. At 3.65 s p is 1.65, so the fade out is
    // (1.65 - 1.3) / 0.7 = 0.5 done; the default curve gives 0.75 there and the alpha is 1 - 0.75
    // = 0.25.
    const double p = std::fmod(time, 2.0);
    if (p <= 1.0) return EaseValue(engine::kDefaultEase, static_cast<float>(p));
    if (p <= 1.3) return 1.0f;
    return 1.0f - EaseValue(engine::kDefaultEase, static_cast<float>((p - 1.3) / 0.7));
}

TEST_F(TweenTest, EndlessPulseHasTheRightAlphaAtSampleTimes) {
    glm::vec4 colour(1.0f, 1.0f, 1.0f, 0.0f);
    const auto get = [&] { return colour; };
    const auto set = [&](glm::vec4 c) { colour = c; };
    int passes = 0;
    int completes = 0;
    // A loop count of -1 repeats without end, so the step callback counts passes while the
    // completion callback must stay silent.
    Sequence pulse = Sequence::Create()
                         .Append(Tween::Fade(get, set, 1.0f, 1.0f))
                         .AppendInterval(0.3f)
                         .Append(Tween::Fade(get, set, 0.0f, 0.7f))
                         .SetLoops(-1)
                         .OnStepComplete([&] { ++passes; })
                         .OnComplete([&] { ++completes; });
    EXPECT_FLOAT_EQ(pulse.Duration(), 2.0f);

    // Frames of 1/64 s sample every phase of three passes, boundaries included.
    constexpr double kDt = 1.0 / 64.0;
    // 1/64 is exact in binary, so the summed time lands precisely on 1.0 and 2.0 s. The 384 frames
    // make 6 s, which is three passes of 2 s.
    for (int frame = 1; frame <= 64 * 6; ++frame) {
        TweenManager::Main().Update(static_cast<float>(kDt));
        const double time = frame * kDt;
        ASSERT_NEAR(colour.w, ExpectedPulseAlpha(time), 1e-5f) << "at " << time << " s";
    }
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(pulse.IsActive());
    // Fade may change the alpha only, so the red component keeps its value.
    EXPECT_EQ(colour.x, 1.0f);
}

TEST_F(TweenTest, PulseHitsHandPickedValues) {
    float alpha = 0.0f;
    const auto get = [&] { return alpha; };
    const auto set = [&](float a) { alpha = a; };
    Sequence::Create()
        .Append(Tween::To(get, set, 1.0f, 1.0f))
        .AppendInterval(0.3f)
        .Append(Tween::To(get, set, 0.0f, 0.7f))
        .SetLoops(-1);
    struct Point {
        float dt;     // step to take
        float alpha;  // value after it
    };
    // Times 0.5, 1.15, 1.65, 2.0, 2.5 and 3.3 s; half-way along the default curve is 0.75 of the way.
    for (const Point& point : {Point{0.5f, 0.75f}, Point{0.65f, 1.0f}, Point{0.5f, 0.25f}, Point{0.35f, 0.0f},
                               Point{0.5f, 0.75f}, Point{0.8f, 1.0f}}) {
        // The steps add up: 0.5 + 0.65 = 1.15 s falls in the hold, and the last one ends at 3.3 s,
        // just where the second pass's hold gives way to its fade out, so the value is still 1.
        TweenManager::Main().Update(point.dt);
        EXPECT_NEAR(alpha, point.alpha, 1e-5f);
    }
}

TEST_F(TweenTest, PulseWithUnevenFramesStillMatches) {
    float alpha = 0.0f;
    const auto get = [&] { return alpha; };
    const auto set = [&](float a) { alpha = a; };
    Sequence::Create()
        .Append(Tween::To(get, set, 1.0f, 1.0f))
        .AppendInterval(0.3f)
        .Append(Tween::To(get, set, 0.0f, 0.7f))
        .SetLoops(-1);
    double time = 0.0;
    // Steps that straddle the element boundaries and whole passes.
    for (float dt : {0.4f, 0.7f, 0.25f, 0.9f, 2.05f, 0.033f, 1.3f, 4.5f}) {
        // The step of 0.9 goes from 1.35 to 2.25 s, across the end of a pass, and 2.05 is longer
        // than a whole pass. The last step runs from 5.633 to 10.133 s and crosses three ends, at
        // 6, 8 and 10 s.
        TweenManager::Main().Update(dt);
        time += dt;
        EXPECT_NEAR(alpha, ExpectedPulseAlpha(time), 1e-4f) << "at " << time << " s";
    }
}

TEST_F(TweenTest, TimelineCallbacksFireOncePerPassInOrder) {
    std::vector<std::string> log;
    float value = 0.0f;
    int completes = 0;
    Sequence::Create()
        .AppendCallback([&] { log.push_back("start"); })
        .Append(Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f))
        .AppendCallback([&] { log.push_back("middle"); })
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("end"); })
        .SetLoops(2)
        .OnStepComplete([&] { log.push_back("pass"); })
        .OnComplete([&] {
            log.push_back("complete");
            ++completes;
        });
    TweenManager::Main().Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    // The time is now 0.6 s, past the middle callback at 0.5 s but short of the end callback at
    // 1.0 s.
    TweenManager::Main().Update(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "middle"}));
    // One long step runs the rest of the first pass and the whole second one.
    TweenManager::Main().Update(10.0f);
    // At the end of a pass the timeline's own callback comes first, then the step callback;
    // completion follows only after the last pass.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "middle", "end", "pass", "start", "middle", "end", "pass",
                                             "complete"}));
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(value, 1.0f);
    TweenManager::Main().Update(1.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, JoinAndInsertPlayTogether) {
    glm::vec2 lower(0.0f);
    glm::vec2 upper(0.0f);
    std::vector<float> calls;
    Sequence seq =
        Sequence::Create()
            .AppendInterval(0.25f)
            .Append(Tween::Anchor([&] { return lower; }, [&](glm::vec2 a) { lower = a; }, glm::vec2(0.5f), 1.0f)
                        .SetEase(Ease::Linear))
            .Join(Tween::Anchor([&] { return upper; }, [&](glm::vec2 a) { upper = a; }, glm::vec2(0.5f), 1.0f)
                      .SetEase(Ease::Linear))
            .InsertCallback(0.5f, [&] { calls.push_back(0.5f); });
    // Join starts its tween together with the one appended before it, at 0.25 s, so the length is
    // 0.25 + 1.0 = 1.25 s and not 2.25 s.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
    TweenManager::Main().Update(0.75f);
    // Both tweens are 0.75 - 0.25 = 0.5 s into their 1 s, and half of the linear way to 0.5 is
    // 0.25. The inserted callback sits at 0.5 s on the sequence's timeline, so it has already run.
    EXPECT_FLOAT_EQ(lower.x, 0.25f);
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(calls.size(), 1u);
    TweenManager::Main().Update(0.5f);
    EXPECT_EQ(lower, glm::vec2(0.5f));
    EXPECT_EQ(upper, glm::vec2(0.5f));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, PopSequenceRemovesItselfWhenDone) {
    // Scale to 1.1 over 0.2 s with overshoot, then to 1.0 over 0.1 s.
    glm::vec3 scale(0.8f);
    const auto get = [&] { return scale; };
    const auto set = [&](glm::vec3 s) { scale = s; };
    Sequence pop = Sequence::Create()
                       .Append(Tween::Scale(get, set, 1.1f, 0.2f).SetEase(Ease::OutBack))
                       .Append(Tween::Scale(get, set, 1.0f, 0.1f));
    bool overshot = false;
    // 30 frames make 0.5 s, more than the 0.3 s the sequence lasts. With a peak of roughly 1.1
    // times the way, the first tween reaches about 0.8 + 0.3 * 1.1 = 1.13, which the frames within
    // its 0.2 s can catch.
    for (int i = 0; i < 30; ++i) {
        TweenManager::Main().Update(1.0f / 60.0f);
        overshot = overshot || scale.x > 1.1f;
    }
    EXPECT_TRUE(overshot);
    EXPECT_EQ(scale, glm::vec3(1.0f));
    EXPECT_FALSE(pop.IsActive());
    // The handle is still held here, yet the manager must no longer count the finished sequence.
    EXPECT_EQ(TweenManager::Main().ActiveCount(), 0u);
}

TEST_F(TweenTest, KillSequenceFromItsOwnCallback) {
    float value = 0.0f;
    int after = 0;
    // Declared before it is assigned so that the callback can capture it by reference. The
    // callback first runs during Update, when the handle already refers to the finished chain.
    Sequence seq;
    seq = Sequence::Create()
              .AppendCallback([&] { seq.Kill(); })
              .AppendCallback([&] { ++after; })
              .Append(Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.0f));
    TweenManager::Main().Update(0.1f);
    // The kill takes effect within the running step: neither the next callback nor the zero-length
    // tween, which would set the value to 1 at once, may follow.
    EXPECT_EQ(after, 0);
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, KillSequenceWithCompleteRunsTheRestOfThePass) {
    std::vector<int> log;
    float value = 0.0f;
    Sequence seq = Sequence::Create()
                       .Append(Tween::To([&] { return value; }, [&](float v) { value = v; }, 3.0f, 1.0f))
                       .AppendCallback([&] { log.push_back(1); })
                       .SetLoops(-1)
                       .OnComplete([&] { log.push_back(2); });
    TweenManager::Main().Update(0.2f);
    // Completing an endless sequence finishes the current pass only: the tween jumps to 3, its
    // callback logs 1, then the completion callback logs 2.
    seq.Kill(true);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST_F(TweenTest, DeadOwnerStopsASequenceSilently) {
    auto owner = std::make_shared<int>(0);
    float alpha = 0.0f;
    int writes = 0;
    int callbacks = 0;
    const auto get = [&] { return alpha; };
    const auto set = [&](float a) {
        alpha = a;
        ++writes;
    };
    Sequence::Create()
        .Append(Tween::To(get, set, 1.0f, 1.0f))
        .AppendCallback([&] { ++callbacks; })
        .SetLoops(-1)
        .SetLink(owner);
    TweenManager::Main().Update(0.5f);
    const int before = writes;
    // The owner dies halfway through the first pass, so the callback at 1 s is never reached. The
    // manager must drop the sequence even though it loops without end.
    owner.reset();
    Run(10, 0.5f);
    EXPECT_EQ(writes, before);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(TweenManager::Main().ActiveCount(), 0u);
}

TEST_F(TweenTest, ElementWithDeadOwnerIsSkippedWhileTheSequenceGoesOn) {
    auto owner = std::make_shared<int>(0);
    float a = 0.0f;
    float b = 0.0f;
    Sequence seq = Sequence::Create()
                       .Append(Tween::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f).SetLink(owner))
                       .Append(Tween::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f));
    TweenManager::Main().Update(0.5f);
    const float held = a;
    owner.reset();
    // This brings the total to 2.5 s, beyond the 2 s of both elements. The first stays at the
    // value it had when its owner died, while the second, which has no link, runs to its end.
    TweenManager::Main().Update(2.0f);
    EXPECT_EQ(a, held);
    EXPECT_EQ(b, 1.0f);
    EXPECT_TRUE(seq.IsComplete());
}

TEST_F(TweenTest, NestedSequenceLoopsInsideItsParent) {
    int ticks = 0;
    Sequence inner = Sequence::Create().AppendInterval(0.5f).AppendCallback([&] { ++ticks; }).SetLoops(3);
    Sequence outer = Sequence::Create().Append(inner).SetLoops(2);
    // Three inner passes of 0.5 s make 1.5 s for one outer pass, and 3 s for both.
    EXPECT_FLOAT_EQ(outer.Duration(), 1.5f);
    TweenManager::Main().Update(1.0f);
    // Ticks fall at 0.5 and 1.0 s; the one exactly at the end of the step counts.
    EXPECT_EQ(ticks, 2);
    TweenManager::Main().Update(5.0f);
    // 6 s have passed, well over the full 3 s, and 3 inner passes times 2 outer ones give 6 ticks.
    EXPECT_EQ(ticks, 6);
    EXPECT_TRUE(outer.IsComplete());
}

TEST_F(TweenTest, EmptyEndlessSequenceRunsOncePerUpdate) {
    int calls = 0;
    // A pass without length uses up no time, so repeating until the step is spent would never end.
    // One pass for each update is the rule that keeps this finite.
    Sequence::Create().AppendCallback([&] { ++calls; }).SetLoops(-1);
    Run(3, 0.1f);
    EXPECT_EQ(calls, 3);
}

}  // namespace
