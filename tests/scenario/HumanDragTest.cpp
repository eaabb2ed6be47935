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
const DragCase kCases[] = {{-1000, "hand", "hips"},
                           {-1000, "foot", "thigh"},
                           {0, "hand", "hips"},
                           {0, "foot", "thigh"},
                           {1000, "hand", "hips"},
                           {1000, "foot", "thigh"},
                           {2000, "hand", "chest"},
                           {2000, "foot", "thigh"},
                           {3000, "hand", "chest"},
                           {3000, "foot", "chest"},
                           {4000, "hand", "hips"},
                           {4000, "foot", "thigh"},
                           {5000, "hand", "hips"},
                           {5010, "foot", "thigh"},
                           {6000, "hand", "chest"},
                           {6000, "foot", "hips"},
                           {7000, "hand", "chest"},
                           {7000, "foot", "thigh"},
                           {8000, "hand", "chest"},
                           {8010, "foot", "knee"},
                           {9000, "hand", "chest"},
                           {9060, "foot", "hips"},
                           {10000, "hand", "hips"},
                           {10000, "foot", "hips"},
                           // Against kicks, the guard of the arm that does not strike.
                           {9110, "hand", "forearm"},
                           {10090, "hand", "fist"}};

INSTANTIATE_TEST_SUITE_P(OnePerAttackType, StraightDrag, testing::ValuesIn(kCases), CaseName);

struct GuardCase {
    int code;
    const char* guardHand;  // the attacker's hand "fist" must be on: of the arm that does not strike
    const char* otherHand;
};

class GuardPart : public HumanDrag, public testing::WithParamInterface<GuardCase> {
protected:
    std::optional<glm::vec2> AttackerBoneOnScreen(const char* name) {
        for (engine::GameObject* root : Scene().RootObjects()) {
            engine::Transform* attacker = root->transform().FindDeep("Attack");
            engine::Transform* bone = attacker ? attacker->FindDeep(name) : nullptr;
            if (!bone) continue;
            const glm::vec3 p = MainCamera::Main()->WorldToScreenPoint(bone->Position());
            return glm::vec2(p.x, p.y);
        }
        return std::nullopt;
    }
};

// "fist" is the hand of an arm that does not strike: the right against a kick, the left against a
// right-arm punch (aiming at the striking fist would only block).
TEST_P(GuardPart, FistIsOnTheArmThatDoesNotStrike) {
    const GuardCase c = GetParam();
    StageLevels({c.code}, 0);
    ASSERT_TRUE(FightPresent()) << "the play scene has no fighters";
    std::string error;
    ASSERT_TRUE(RunText("wait 0.5\ntap @help\nwait-for touch_open\n", error)) << error;
    auto fist = app::AttackerPointOnScreen(Scene(), "fist");
    auto forearm = app::AttackerPointOnScreen(Scene(), "forearm");
    auto guard = AttackerBoneOnScreen(c.guardHand), other = AttackerBoneOnScreen(c.otherHand);
    ASSERT_TRUE(fist && forearm && guard && other);
    EXPECT_LT(glm::length(*fist - *guard), 1.0f);
    EXPECT_GT(glm::length(*fist - *other), 5.0f);
    EXPECT_GT(glm::length(*forearm - *fist), 1.0f) << "the forearm lies between the elbow and the hand";
}

const GuardCase kGuardCases[] = {{10090, "DEF.hand.R", "DEF.hand.L"}, {4080, "DEF.hand.L", "DEF.hand.R"}};

INSTANTIATE_TEST_SUITE_P(KickAndPunch, GuardPart, testing::ValuesIn(kGuardCases),
                         [](const testing::TestParamInfo<GuardCase>& param) {
                             return "code" + std::to_string(param.param.code);
                         });

struct BotCase {
    int code;
    unsigned long long seed;
};

class BotLevel : public ScenarioFixture, public testing::WithParamInterface<BotCase> {
protected:
    BotLevel() : ScenarioFixture(GetParam().seed) {}
};

// The autoplay bot alone, through the pointer, on attacks the catalogue run once saw it lose (in the
// game binary; the fixture's runs of them differ): kicks, a stomp and a spinning backfist.
TEST_P(BotLevel, CountersBeforeTheSkipButton) {
    const BotCase c = GetParam();
    StageLevels({c.code}, 0);
    ASSERT_TRUE(FightPresent()) << "the play scene has no fighters";
    ASSERT_EQ(Of("level_start").back()["code"], c.code);
    app::AutoplayBot bot(Scene(), *pointer);
    size_t seen = 0;
    auto countered = [&] {
        for (const std::string& o : Outcomes())
            if (o == "counter") return true;
        return false;
    };
    for (int frame = 0; frame < 60 * 300 && !countered() && Of("skip").empty(); ++frame) {
        for (; seen < events.size(); ++seen) bot.OnEvent(events[seen]);
        bot.Step(engine::Time::GameTimeExact());
        engine->Frame(kFrame);
    }
    const auto outcomes = Outcomes();
    EXPECT_TRUE(countered()) << "outcomes: " << testing::PrintToString(outcomes);
    EXPECT_LE(outcomes.size(), static_cast<size_t>(app::AutoplayBot::kSkipAfter));
}

std::string BotCaseName(const testing::TestParamInfo<BotCase>& info) {
    return "code" + std::to_string(info.param.code) + "_seed" + std::to_string(info.param.seed);
}

const BotCase kBotCases[] = {{7110, 2}, {10090, 2}, {10090, 3}, {4080, 4}, {7060, 1}, {6030, 5}, {10090, 6}, {7040, 8}};

INSTANTIATE_TEST_SUITE_P(OnceLost, BotLevel, testing::ValuesIn(kBotCases), BotCaseName);

}  // namespace
