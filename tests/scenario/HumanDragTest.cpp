// Plain drags as a person makes them: the introductory hint followed to the letter, and one straight
// drag of the hand or the foot onto the attacker per attack type.
#include "ScenarioFixture.h"

#include "apps/counterpose/AutoplayBot.h"

namespace {

using scenario::ScenarioFixture;

class HumanDrag : public ScenarioFixture {
protected:
    // Index of the first counter among the resolved attacks (1-based attempts), 0 when none.
    int CounterAttempt() const {
        const auto outcomes = Outcomes();
        for (size_t i = 0; i < outcomes.size(); ++i)
            if (outcomes[i] == "counter") return static_cast<int>(i) + 1;
        return 0;
    }
};

TEST_F(HumanDrag, FollowingTheIntroductoryHintCountersWithinTwoAttempts) {
    ASSERT_TRUE(FightPresent()) << "the play scene has no fighters";
    ASSERT_EQ(Of("level_start").back()["code"], -1000) << "a fresh install starts with the introductory level";
    std::string error;
    const std::function<bool()> won = [&] { return CounterAttempt() > 0; };
    ASSERT_TRUE(RunText(ReadScript("intro_hint.txt"), error, {}, won)) << error;
    const int attempt = CounterAttempt();
    EXPECT_GE(attempt, 1) << "outcomes: " << testing::PrintToString(Outcomes());
    EXPECT_LE(attempt, 2);
    EXPECT_EQ(Of("limb").front()["bone"], 5) << "the hint shows the foot";
}

struct DragCase {
    int code;
    const char* limb;  // "hand" or "foot"
    const char* part;  // a part of the attacker, as AttackerPointOnScreen names them
};

class StraightDrag : public HumanDrag, public testing::WithParamInterface<DragCase> {};

// Each open touch: press the ring, drag straight to the part of the attacker as drawn then, in half a
// second, hold a moment, let go; at most three attempts.
TEST_P(StraightDrag, WinsWithinThreeAttempts) {
    const DragCase c = GetParam();
    StageLevels({c.code}, 0);
    ASSERT_TRUE(FightPresent()) << "the play scene has no fighters";
    ASSERT_EQ(Of("level_start").back()["code"], c.code);
    std::string error;
    ASSERT_TRUE(RunText("wait 0.5\ntap @help\n", error)) << error;
    for (int attempt = 1; attempt <= 3 && CounterAttempt() == 0; ++attempt) {
        const size_t resolved = Of("attack_resolved").size();
        ASSERT_TRUE(RunText("wait-for touch_open\n", error, {}, [&] {
            return Of("attack_resolved").size() > resolved;
        })) << error;
        if (Of("attack_resolved").size() > resolved) continue;  // decided before the touch: counted, no drag
        auto aim = app::AttackerPointOnScreen(Scene(), c.part);
        ASSERT_TRUE(aim) << "no " << c.part << " on screen";
        std::ostringstream text;
        text << "press @" << c.limb << "\nmove-to " << aim->x << " " << aim->y << " 0.5\nwait 0.3\nrelease\n"
             << "wait-for attack_resolved\n";
        ASSERT_TRUE(RunText(text.str(), error, {}, [&] { return Of("attack_resolved").size() > resolved; })) << error;
    }
    EXPECT_GT(CounterAttempt(), 0) << "outcomes: " << testing::PrintToString(Outcomes());
}

std::string CaseName(const testing::TestParamInfo<DragCase>& info) {
    const DragCase& c = info.param;
    return (c.code < 0 ? "intro" : "code" + std::to_string(c.code)) + "_" + c.limb + "_" + c.part;
}

// One attack per type (mostly the first of its table) and the introductory one, each with a hand and a
// foot drag that wins it (cp_drags prints the whole catalogue's table).
const DragCase kCases[] = {
    {-1000, "hand", "hips"}, {-1000, "foot", "thigh"}, {0, "hand", "hips"},     {0, "foot", "thigh"},
    {1000, "hand", "hips"},  {1000, "foot", "thigh"},  {2000, "hand", "chest"}, {2000, "foot", "thigh"},
    {3000, "hand", "chest"}, {3000, "foot", "thigh"},  {4000, "hand", "hips"},  {4000, "foot", "thigh"},
    {5000, "hand", "hips"},  {5000, "foot", "thigh"},  {6000, "hand", "chest"}, {6000, "foot", "hips"},
    {7000, "hand", "chest"}, {7000, "foot", "thigh"},  {8000, "hand", "chest"}, {8010, "foot", "knee"},
    {9000, "hand", "chest"}, {9060, "foot", "hips"},   {10000, "hand", "hips"}, {10000, "foot", "hips"}};

INSTANTIATE_TEST_SUITE_P(OnePerAttackType, StraightDrag, testing::ValuesIn(kCases), CaseName);

}  // namespace
