/*
 * Steps tweens by hand with TweenManager::Main().Update(dt), so the elapsed time in each case is
 * known. A tween is built from a getter and a setter, waits in the manager until an update reaches
 * it, then writes through the setter and fires its callbacks. The tests watch this from outside:
 * they count writes and callbacks and ask the handle and ActiveCount what is still alive. Later
 * cases end tweens early, by Kill or KillAll, from inside callbacks, or through a linked owner
 * that dies.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "engine/tween/Tween.h"

namespace {

using engine::Ease;
using engine::EaseValue;
using engine::Tween;
using engine::TweenManager;

// A float with the getter and setter a tween needs, counting writes.
struct Number {
    float value = 0.0f;
    int writes = 0;
    // Both functions capture this, so a Number must stay in place and outlive every update that
    // can still reach its tween.
    std::function<float()> Get() {
        return [this] { return value; };
    }
    std::function<void(float)> Set() {
        return [this](float v) {
            value = v;
            ++writes;
        };
    }
};

TEST_F(TweenTest, NumberFollowsTheDefaultCurveAndLandsExactlyOnTheEnd) {
    Number n{.value = 0.1f};
    int completes = 0;
    Tween::To(n.Get(), n.Set(), 0.7f, 1.0f).OnComplete([&] { ++completes; });
    EXPECT_EQ(n.writes, 0);  // nothing happens before the first update
    for (int i = 1; i <= 4; ++i) {
        TweenManager::Main().Update(0.25f);
        const float e = EaseValue(engine::kDefaultEase, 0.25f * static_cast<float>(i));
        EXPECT_NEAR(n.value, 0.1f + (0.7f - 0.1f) * e, 1e-6f) << "step " << i;
    }
    // Compared without tolerance: 0.1f + (0.7f - 0.1f) may round to a neighbour of 0.7f, so the
    // last write has to be the end value itself.
    EXPECT_EQ(n.value, 0.7f);
    EXPECT_EQ(completes, 1);
    Run(5, 0.25f);
    EXPECT_EQ(n.writes, 4);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, StartValueIsReadAtTheFirstUpdate) {
    Number n{.value = 0.0f};
    Tween::To(n.Get(), n.Set(), 10.0f, 1.0f).SetEase(Ease::Linear);
    n.value = 4.0f;  // changed after creation, before the first update
    // Half of the way from 4 to 10 is 7; a start value captured at creation would give 5.
    TweenManager::Main().Update(0.5f);
    EXPECT_FLOAT_EQ(n.value, 7.0f);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheNextUpdate) {
    for (float dt : {0.0f, 0.016f}) {
        SCOPED_TRACE(dt);
        Number n{.value = 1.0f};
        int completes = 0;
        Tween t = Tween::To(n.Get(), n.Set(), 5.0f, 0.0f).OnComplete([&] { ++completes; });
        EXPECT_EQ(n.value, 1.0f);
        EXPECT_TRUE(t.IsActive());
        TweenManager::Main().Update(dt);
        EXPECT_EQ(n.value, 5.0f);
        EXPECT_EQ(completes, 1);
        EXPECT_TRUE(t.IsComplete());
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenTest, TweenCreatedDuringUpdateStartsOnTheNextUpdate) {
    Number first;
    Number second;
    Tween::To(first.Get(), first.Set(), 1.0f, 0.0f).OnComplete([&] {
        Tween::To(second.Get(), second.Set(), 1.0f, 0.0f);
    });
    TweenManager::Main().Update(0.1f);
    EXPECT_EQ(first.value, 1.0f);
    EXPECT_EQ(second.writes, 0);
    // The first tween is gone and the second is only waiting, yet a waiting tween counts as
    // active.
    EXPECT_EQ(TweenManager::Main().ActiveCount(), 1u);
    TweenManager::Main().Update(0.1f);
    EXPECT_EQ(second.value, 1.0f);
    EXPECT_EQ(TweenManager::Main().ActiveCount(), 0u);
}

TEST_F(TweenTest, LoopsRestartFromTheStartValueAndCarryTheOverflow) {
    Number n;
    int steps = 0;
    int completes = 0;
    Tween t = Tween::To(n.Get(), n.Set(), 1.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetLoops(3)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completes; });
    // 1.5 s ends pass one and leaves 0.5 s for pass two. The next 1.25 s makes 2.75 s in total:
    // pass two ends and pass three stands at 0.75.
    TweenManager::Main().Update(1.5f);
    EXPECT_FLOAT_EQ(n.value, 0.5f);
    EXPECT_EQ(steps, 1);
    TweenManager::Main().Update(1.25f);
    EXPECT_FLOAT_EQ(n.value, 0.75f);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 0);
    // 7.75 s in total is far beyond three passes, but the surplus is dropped: one last step
    // callback, one completion, and the value rests on the end instead of restarting.
    TweenManager::Main().Update(5.0f);
    EXPECT_EQ(n.value, 1.0f);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, EndlessLoopNeverCompletes) {
    Number n;
    int steps = 0;
    int completes = 0;
    Tween t = Tween::To(n.Get(), n.Set(), 1.0f, 0.5f).SetLoops(-1).OnStepComplete([&] { ++steps; }).OnComplete([&] {
        ++completes;
    });
    Run(100, 0.1f);
    // 10 s of 0.5 s passes is 20, but adding 0.1f a hundred times rounds, so the last boundary may
    // fall on either side.
    EXPECT_NEAR(steps, 20, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(t.IsActive());
}

TEST_F(TweenTest, KillStopsWritesAndSkipsCompletion) {
    Number n;
    int completes = 0;
    Tween t = Tween::To(n.Get(), n.Set(), 1.0f, 1.0f).OnComplete([&] { ++completes; });
    TweenManager::Main().Update(0.25f);
    const float held = n.value;
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    Run(10, 0.25f);
    EXPECT_EQ(n.value, held);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(t.IsComplete());
    EXPECT_EQ(TweenManager::Main().ActiveCount(), 0u);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
    // Unstarted, the tween has not read its start value yet; started, it is partway. Kill(true)
    // has to write the end value and complete in both states.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started);
        Number n{.value = 2.0f};
        int completes = 0;
        Tween t = Tween::To(n.Get(), n.Set(), 8.0f, 1.0f).OnComplete([&] { ++completes; });
        if (started) TweenManager::Main().Update(0.1f);
        t.Kill(true);
        EXPECT_EQ(n.value, 8.0f);
        EXPECT_EQ(completes, 1);
        EXPECT_TRUE(t.IsComplete());
        t.Kill(true);  // a second kill changes nothing
        Run(3, 0.5f);
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(TweenTest, KillingDuringUpdateIsSafe) {
    Number a;
    Number b;
    // Declared before the callback that captures it by reference: still empty when OnUpdate is
    // set, filled in before the first update runs.
    Tween victim;
    // The first tween kills the second (later in the same update) and itself from its own callback.
    Tween killer = Tween::To(a.Get(), a.Set(), 1.0f, 1.0f);
    killer.OnUpdate([&] {
        victim.Kill();
        killer.Kill();
    });
    victim = Tween::To(b.Get(), b.Set(), 1.0f, 1.0f);
    TweenManager::Main().Update(0.1f);
    // The write comes before OnUpdate fires, so the killer still counts one; the victim dies
    // before its turn and counts none.
    EXPECT_EQ(a.writes, 1);
    EXPECT_EQ(b.writes, 0);
    Run(3, 0.1f);
    EXPECT_EQ(a.writes, 1);
    EXPECT_EQ(b.writes, 0);
    EXPECT_EQ(TweenManager::Main().ActiveCount(), 0u);
}

TEST_F(TweenTest, DeadOwnerEndsTheTweenSilently) {
    auto owner = std::make_shared<int>(0);
    Number n;
    int updates = 0;
    int completes = 0;
    Tween t = Tween::To(n.Get(), n.Set(), 1.0f, 1.0f).SetLink(owner).OnUpdate([&] { ++updates; }).OnComplete([&] {
        ++completes;
    });
    TweenManager::Main().Update(0.25f);
    EXPECT_EQ(n.writes, 1);
    // Drops the test's only reference. The 2 s that follow outlast the tween, so an unnoticed
    // death would show as more writes and a completion.
    owner.reset();
    Run(8, 0.25f);
    EXPECT_EQ(n.writes, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);  // completing after the owner died does nothing either
    EXPECT_EQ(n.writes, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(TweenManager::Main().ActiveCount(), 0u);
}

TEST_F(TweenTest, OwnerDyingInsideACallbackStopsTheRestOfTheStep) {
    auto owner = std::make_shared<int>(0);
    Number n;
    int completes = 0;
    // The last pass's step callback destroys the owner: no completion follows.
    Tween::To(n.Get(), n.Set(), 1.0f, 0.5f).SetLink(owner).OnStepComplete([&] { owner.reset(); }).OnComplete([&] {
        ++completes;
    });
    // One update covers the whole 0.5 s: the end value is written, then the step callback runs,
    // and the owner's death must be noticed before OnComplete.
    TweenManager::Main().Update(1.0f);
    EXPECT_EQ(n.value, 1.0f);
    EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, KillAllEndsWaitingAndPlayingTweens) {
    Number a;
    Number b;
    Tween::To(a.Get(), a.Set(), 1.0f, 1.0f);
    TweenManager::Main().Update(0.1f);
    Tween::To(b.Get(), b.Set(), 3.0f, 1.0f);
    EXPECT_EQ(TweenManager::Main().ActiveCount(), 2u);
    TweenManager::Main().KillAll(true);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.value, 3.0f);
    EXPECT_EQ(TweenManager::Main().ActiveCount(), 0u);
}

TEST_F(TweenTest, ValueRunsFromItsOwnStart) {
    std::vector<float> seen;
    Tween::Value(0.0f, 1.0f, 0.2f, [&](float v) { seen.push_back(v); });
    // Two steps of 0.1 reach the 0.2 s end; the other two updates must add nothing to seen.
    Run(4, 0.1f);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], EaseValue(engine::kDefaultEase, 0.5f));
    EXPECT_EQ(seen[1], 1.0f);
}

TEST_F(TweenTest, FadeMovesOnlyAlpha) {
    glm::vec4 colour(0.2f, 0.4f, 0.6f, 1.0f);
    Tween::Fade([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, 0.0f, 1.0f).SetEase(Ease::Linear);
    TweenManager::Main().Update(0.5f);
    colour.x = 0.9f;  // another writer changes red meanwhile
    // The setter receives a whole colour, so the new red survives only if the tween reads the
    // current colour before it writes. Alpha is then 1 - 0.75 = 0.25.
    TweenManager::Main().Update(0.25f);
    EXPECT_FLOAT_EQ(colour.w, 0.25f);
    EXPECT_FLOAT_EQ(colour.x, 0.9f);
    EXPECT_FLOAT_EQ(colour.y, 0.4f);
}

TEST_F(TweenTest, ScaleAndAnchorReachTheirEnds) {
    glm::vec3 scale(0.8f);
    glm::vec2 anchor(0.1f, 0.2f);
    Tween::Scale([&] { return scale; }, [&](glm::vec3 s) { scale = s; }, 1.1f, 0.2f).SetEase(Ease::OutBack);
    Tween::Anchor([&] { return anchor; }, [&](glm::vec2 a) { anchor = a; }, glm::vec2(0.5f), 1.0f);
    Run(60, 1.0f / 60.0f);
    EXPECT_EQ(scale, glm::vec3(1.1f));
    EXPECT_EQ(anchor, glm::vec2(0.5f));
}

TEST_F(TweenTest, EmptyHandleIgnoresEverything) {
    Tween t;
    EXPECT_FALSE(t);
    // Each setter has to hand back a usable handle even with no tween behind it, or the chain
    // would break.
    t.SetEase(Ease::Linear).SetLoops(2).OnComplete([] {}).Kill(true);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsComplete());
}

}  // namespace
