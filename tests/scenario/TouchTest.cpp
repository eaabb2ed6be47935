#include "ScenarioFixture.h"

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
    struct Sample { double t; bool evaluated; int count; };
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

}  // namespace
