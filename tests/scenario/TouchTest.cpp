#include "../support/FreshContext.h"
#include "ScenarioFixture.h"
#include "fighters/FightSpeed.h"
#include "fighters/RoleAttackControl.h"

namespace {

using scenario::ScenarioFixture;

class TouchRules : public ScenarioFixture {};

TEST_F(TouchRules, PressesOutsideBothMarkersAreIgnored) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunScript("outside_ignored.txt", error)) << error;
    // The script's presses really lie outside both markers, which stay up and waiting.
    for (const char* name : {"hand", "foot"}) {
        ASSERT_TRUE(View().Shown(name)) << name;
        glm::vec2 c = *View().CenterOf(name);
        for (glm::vec2 p : {glm::vec2(20, 20), glm::vec2(1060, 1000)}) EXPECT_GT(glm::length(p - c), 200.0f) << name;
    }
    EXPECT_TRUE(Of("limb").empty());
    EXPECT_TRUE(Control()->inHandleCollider) << "an ignored press must not stop the contacts";
}

TEST_F(TouchRules, APressInsideBothMarkersPicksTheFoot) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunText("tap @help\nwait-for touch_open\n", error)) << error;
    // Both hit boxes grown over the whole screen: the press between the markers lies inside both.
    GamePanel* panel = Panel();
    for (engine::RectTransform* m : {panel->touchHandImg.Get(), panel->touchFootImg.Get()}) {
        m->transform().SetLocalScale(glm::vec3(40.0f, 40.0f, 1.0f));
    }
    glm::vec2 between = (*View().CenterOf("hand") + *View().CenterOf("foot")) * 0.5f;
    ASSERT_TRUE(RunText("tap " + std::to_string(between.x) + " " + std::to_string(between.y) + "\nwait 0.1\n", error))
        << error;
    ASSERT_EQ(Of("limb").size(), 1u);
    EXPECT_EQ(Of("limb")[0]["bone"], 5);
    EXPECT_EQ(Of("limb")[0]["from_begin"], true);
    EXPECT_TRUE(View().Shown("foot"));
    EXPECT_FALSE(View().Shown("hand"));
}

TEST_F(TouchRules, ContactsWaitWhileTheFingerIsDownAndForAFifthOfASecondAfter) {
    REQUIRE_FIGHT();
    std::string error;
    double pressedAt = -1, releasedAt = -1;
    bool wasHeld = false;
    // (game time, contacts evaluated, highest pair count) after every frame
    struct Sample {
        double t;
        bool evaluated;
        int count;
    };
    std::vector<Sample> samples;
    ASSERT_TRUE(RunScript("hold_finger.txt", error, [&] {
        double t = engine::Time::GameTimeExact();
        if (pointer->Held() && !wasHeld) pressedAt = t;
        if (!pointer->Held() && wasHeld) releasedAt = t;
        wasHeld = pointer->Held();
        samples.push_back({t, Control()->inHandleCollider, MaxContactCount()});
    })) << error;
    ASSERT_EQ(Of("limb").size(), 1u);
    EXPECT_EQ(Of("limb")[0]["bone"], 17);
    ASSERT_GT(pressedAt, 0);
    ASSERT_GT(releasedAt, pressedAt);
    int countAtPress = -1;
    for (const Sample& s : samples) {
        if (s.t < pressedAt + 0.05) continue;
        if (countAtPress < 0) countAtPress = s.count;
        if (s.t < releasedAt + 0.2 - 0.02) {
            EXPECT_FALSE(s.evaluated) << "contacts evaluated at " << s.t;
            EXPECT_EQ(s.count, countAtPress) << "a contact was counted at " << s.t;
        } else if (s.t > releasedAt + 0.2 + 0.04) {
            EXPECT_TRUE(s.evaluated) << "contacts still ignored at " << s.t;
        }
    }
    for (auto& e : Of("attack_resolved")) {
        double t = e["t"];
        EXPECT_FALSE(t > pressedAt && t < releasedAt + 0.2) << e.dump();
    }
}

TEST_F(TouchRules, AnAttackDecidedBeforeTheTouchOpensKeepsItClosedUntilTheNextAttack) {
    REQUIRE_FIGHT();
    std::string error;
    // The attack starts; before its begin call opens the touch, it is decided as a contact would decide it.
    ASSERT_TRUE(RunText("tap @help\nwait 30\n", error, {}, [&] {
        return Control()->fightState == FightState::fightDoing;
    })) << error;
    ASSERT_EQ(Control()->fightState, FightState::fightDoing);
    ASSERT_TRUE(Of("touch_open").empty()) << "the touch opened before the attack began";
    Control()->fightState = FightState::fightCollider;
    Control()->roleAttackControl->SetFightSpeed(FightSpeed::InCollider);
    Panel()->FightInCollider();
    const double decidedAt = engine::Time::GameTimeExact();
    // The begin call of the decided attack comes and goes: the touch stays shut, a press picks nothing.
    ASSERT_TRUE(RunText("wait 2.5\ntap 540 960\nwait 0.2\n", error)) << error;
    EXPECT_TRUE(Of("touch_open").empty());
    EXPECT_FALSE(View().Shown("hand"));
    EXPECT_TRUE(Of("limb").empty());
    // The next attack opens it again.
    ASSERT_TRUE(RunText("wait-for touch_open\n", error)) << error;
    EXPECT_GT(TimeOf("touch_open"), decidedAt + 2.5);
    EXPECT_TRUE(View().Shown("hand"));
    EXPECT_TRUE(View().Shown("foot"));
}

TEST_F(TouchRules, TheMarkersPressAreaIsTheDrawnRingOnASmallerScreen) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunText("tap @help\nwait-for touch_open\n", error)) << error;
    // Half the reference screen: rings are drawn at half their canvas size, and so are their press areas.
    engine::Screen::SetSize(540, 960);
    Panel()->UpdateHandFootPos();
    GamePanel* panel = Panel();
    const float ring = panel->touchHandImg->RectSize().x * 0.5f;  // drawn diameter in pixels
    const glm::vec2 hand = *View().CenterOf("hand");
    const glm::vec2 foot = *View().CenterOf("foot");
    ASSERT_GT(glm::length(hand - foot), ring) << "the rings overlap; no press would tell them apart";
    // Just outside the drawn ring, away from the foot: nothing is picked.
    // Along the screen axis that leads away from the foot (the press area is a box around the ring).
    glm::vec2 away = hand - foot;
    away = std::abs(away.x) > std::abs(away.y) ? glm::vec2(away.x > 0 ? 1.0f : -1.0f, 0.0f)
                                               : glm::vec2(0.0f, away.y > 0 ? 1.0f : -1.0f);
    glm::vec2 outside = hand + away * (ring * 0.5f + 8.0f);
    panel->CheckTouchBodyItem(outside);
    EXPECT_TRUE(Of("limb").empty()) << "a press " << ring * 0.5f + 8.0f << " px from the hand picked a limb";
    // Inside it: the hand.
    panel->CheckTouchBodyItem(hand + away * (ring * 0.5f - 8.0f));
    ASSERT_EQ(Of("limb").size(), 1u);
    EXPECT_EQ(Of("limb")[0]["bone"], 17);
}

}  // namespace
