#include "ScenarioFixture.h"

namespace {

using scenario::ScenarioFixture;

// Outcomes of the introductory attack (a right-hand punch) under scripted drags.
class FightOutcomes : public ScenarioFixture {
protected:
    // Much of the fight is drawn from the seed (the fighters' models, the attacker's show moves). Under
    // this one the aimed drag counters the first attack and, after a hit, the second, and the held hand
    // blocks; under some others (the suite's own among them) the punch lands before the hand has pressed
    // long enough.
    static constexpr unsigned long long kCounterSeed = 3;
    FightOutcomes() : ScenarioFixture(kCounterSeed) {}

    // Plays the counter drag on the next attack, watching the pair counts; the highest count seen in the
    // frame before the counter (the counter's own contact is the one that reaches the threshold).
    struct CounterRun {
        std::string outcome;
        int countBefore = -1;  ///< highest pair count in the frame before the counter
        int highest = 0;       ///< highest pair count seen before the attack was resolved
    };
    CounterRun PlayCounterDrag() {
        CounterRun run;
        std::string error;
        size_t resolvedBefore = Of("attack_resolved").size();
        int last = 0;
        bool ok = RunCounterDrag(error, [&] {
            if (Of("attack_resolved").size() > resolvedBefore) {
                if (run.countBefore < 0) run.countBefore = last;
                return;
            }
            last = MaxContactCount();
            run.highest = std::max(run.highest, last);
        });
        EXPECT_TRUE(ok) << error;
        auto outcomes = Outcomes();
        if (outcomes.size() > resolvedBefore) run.outcome = outcomes[resolvedBefore];
        return run;
    }
};

TEST_F(FightOutcomes, TheHandHeldInTheFistsPathBlocks) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunScript("block.txt", error)) << error;
    ASSERT_EQ(Outcomes(), std::vector<std::string>{"block"});
    EXPECT_EQ(Of("attack_resolved")[0]["attempts"], 1);
    EXPECT_EQ(Control()->needPushTime, 15) << "a block changes nothing a counter needs";
    EXPECT_FALSE(Control()->inDeath);
    EXPECT_FALSE(View().Shown("hand")) << "a resolved attack closes the touch";
    EXPECT_FALSE(View().Shown("foot"));
}

TEST_F(FightOutcomes, UntouchedAttacksHitAndHalveTheCounterThreshold) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunScript("let_it_hit.txt", error)) << error;
    ASSERT_EQ(Outcomes(), std::vector<std::string>{"hit"});
    EXPECT_EQ(Control()->needPushTime, 7);
    ASSERT_TRUE(RunText("wait-for touch_open\nwait-for attack_resolved\n", error)) << error;
    ASSERT_EQ(Outcomes(), (std::vector<std::string>{"hit", "hit"}));
    EXPECT_EQ(Control()->needPushTime, 3);
    EXPECT_EQ(Of("attack_resolved")[1]["attempts"], 2);
    EXPECT_TRUE(Of("win").empty());
}

TEST_F(FightOutcomes, ACounterTakesFifteenCountedPushes) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunText("tap @help\n", error)) << error;
    CounterRun run = PlayCounterDrag();
    EXPECT_LT(run.highest, 15) << "no pair may reach the threshold without a counter";
    ASSERT_EQ(run.outcome, "counter") << "highest count " << run.highest;
    EXPECT_EQ(run.countBefore, 14);
    EXPECT_TRUE(Control()->inDeath);
    std::string ignored;
    RunText("wait-for win\n", ignored);
    ASSERT_EQ(Of("win").size(), 1u);
    // The win pose starts 0.8 s after the counter and reports the won level at once.
    EXPECT_NEAR(TimeOf("win") - TimeOf("attack_resolved"), 0.8, 1.5 / 60.0);
}

TEST_F(FightOutcomes, OnceHitACounterTakesSeven) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunScript("let_it_hit.txt", error)) << error;
    ASSERT_EQ(Control()->needPushTime, 7);
    CounterRun run = PlayCounterDrag();
    EXPECT_LT(run.highest, 7) << "no pair may reach the halved threshold without a counter";
    ASSERT_EQ(run.outcome, "counter") << "highest count " << run.highest;
    EXPECT_EQ(run.countBefore, 6);
}

}  // namespace
