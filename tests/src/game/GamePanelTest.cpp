/*
 * Drives the play screen's panel without a hub or a fight, so the tests themselves make the calls
 * the fight would make. Build puts up the camera rig, the touch adapter and the screen, then runs
 * one frame. From there a test either taps through a scripted pointer or calls the adapter's
 * callbacks directly, which the panel sets and clears as the touch opens and closes. Time moves
 * only when Run or Tap steps the runtime in fixed frames, and emitted events are collected by
 * name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CameraRig.h"
#include "content/PlayScreen.h"
#include "content/stages/CameraRigValues.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/platform/Events.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/GamePanel.h"
#include "input/TouchControl.h"
#include "support/FreshContext.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A null component counts as not shown, and so does one whose own object is active under an
// inactive parent.
bool Shown(const engine::Component* c) { return c && c->gameObject().activeInHierarchy(); }

// The play screen alone: camera, touch adapter, screen; no hub and no fight (it reads as the
// introductory level).
class PanelFixture : public ::testing::Test {
protected:
    testsupport::FreshContext fresh;  // first: everything below runs in it

    // The raw pointer is taken before ownership moves to engine::Pointer, so the tests can go on
    // scripting presses. The listener captures this fixture, which is why the destructor has to
    // remove it.
    PanelFixture() {
        auto owned = std::make_unique<engine::ScriptPointer>();
        pointer = owned.get();
        engine::Pointer::SetSource(std::move(owned));
        engine::Pointer::Attach(rt.GetEngine());
        engine::Events::SetListener([this](const nlohmann::json& e) { events.push_back(e["event"]); });
    }
    // Runs before the members are destroyed, so no event can reach the events vector after it is
    // gone.
    ~PanelFixture() override { engine::Events::SetListener({}); }
    // Kept out of the constructor so that the language test can build its own screens without a
    // touch adapter. The adapter must exist before the screen that is given it, and the closing
    // frame lets the screen start.
    void Build() {
        BuildCameraRig(rt.GetScene(), content::CameraRigValues());
        touch = rt.GetScene().CreateGameObject("TouchControl")->AddComponent<TouchControl>();
        panel = content::BuildPlayScreen(rt.GetScene(), touch);
        Run(kFrame);
    }
    void Run(float seconds) {
        // Rounds to the nearest whole frame, because seconds * 60 may land just below an integer:
        // 0.85 s gives 51 frames.
        int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) rt.Frame(kFrame);
    }
    // Press and release each get a frame of their own, so that the UI sees both states.
    void Tap(glm::vec2 p) {
        pointer->Press(p);
        rt.Frame(kFrame);
        pointer->Release();
        rt.Frame(kFrame);
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }
    // Opens the touch without waiting: the gate needs two signals, and both are given by hand. The
    // delay started by the help button is still pending, so a test that later runs past 2.3 s
    // would receive that signal as well.
    void OpenTouch() {
        panel->Btn_ClickToHelp();
        panel->ToShowFightMove();
        panel->ToShowFightMove();
    }
    // Turns pixel positions into anchors, which are fractions of the screen: x = 300 on a width of
    // 1080 becomes about 0.278.
    void PlaceMarkers(glm::vec2 hand, glm::vec2 foot) {
        panel->touchHandImg->SetAnchors(hand / engine::Screen::Size());
        panel->touchFootImg->SetAnchors(foot / engine::Screen::Size());
    }

    engine::Runtime rt;
    // Borrowed: engine::Pointer owns the source.
    engine::ScriptPointer* pointer = nullptr;
    // Null until Build has run, as is panel.
    TouchControl* touch = nullptr;
    GamePanel* panel = nullptr;
    std::vector<std::string> events;
};

TEST_F(PanelFixture, LabelsFollowTheDeviceLanguage) {
    struct Case {
        const char* lang;
        const char *next, *help, *skip;
    };
    const Case cases[] = {{"zh", "继续", "帮助他！", "跳过"},
                          {"zh-Hans", "继续", "帮助他！", "跳过"},
                          {"zh-Hant", "繼續", "幫助他！", "跳過"},
                          {"zh-TW", "繼續", "幫助他！", "跳過"},
                          {"ru", "Next", "Help him!", "Skip"}};
    for (const Case& c : cases) {
        // The override is set before the screen is built, as the labels are checked without
        // running a frame.
        engine::Device::SetLanguageOverride(c.lang);
        GamePanel* p = content::BuildPlayScreen(rt.GetScene(), nullptr);
        EXPECT_EQ(p->nextText->text, c.next) << c.lang;
        EXPECT_EQ(p->helpText->text, c.help) << c.lang;
        EXPECT_EQ(p->btnJumpNextTxt->text, c.skip) << c.lang;
        EXPECT_FALSE(Shown(p->btnJumpNext.Get()));
    }
}

TEST_F(PanelFixture, OpensOnTheIntroductoryLevelWithLabelHelpAndPulse) {
    Build();
    EXPECT_EQ(panel->gameLevelText->text, "Level 1");
    EXPECT_TRUE(Shown(panel->helpBtn.Get()));
    EXPECT_FALSE(Shown(panel->nextBtn.Get()));
    EXPECT_FALSE(Shown(panel->touchHandImg.Get()));
    EXPECT_FALSE(Shown(panel->touchFootImg.Get()));
    EXPECT_FALSE(Shown(panel->handTrans.Get()));
    EXPECT_TRUE(Shown(panel->zhengdongImg[0].Get())) << "vibration is on by default";
    EXPECT_FALSE(Shown(panel->zhengdongImg[1].Get()));
    // The prompt fades in over 1 s, rests 0.3 s, fades out over 0.7 s, and again.
    EXPECT_LT(panel->helpText->color.w, 0.05f) << "the prompt starts clear";
    // One pulse lasts 2.0 s. Counting the frame in Build, the checks fall at about 1.12 s, in the
    // rest at full opacity; at 1.97 s, just before the fade-out ends; and at 2.57 s, over half a
    // second into the next fade-in.
    Run(1.1f);
    EXPECT_NEAR(panel->helpText->color.w, 1.0f, 1e-3);
    Run(0.85f);
    EXPECT_LT(panel->helpText->color.w, 0.05f);
    Run(0.6f);
    EXPECT_GT(panel->helpText->color.w, 0.3f) << "and pulses again";
}

TEST_F(PanelFixture, TheHelpButtonStartsTheReadyGate) {
    Build();
    Tap(panel->helpBtn->gameObject().GetComponent<engine::RectTransform>()->ScreenCenter());
    EXPECT_EQ(Count("help"), 1);
    EXPECT_FALSE(Shown(panel->helpBtn.Get()));
    EXPECT_FALSE(Shown(panel->gameLevelText.Get()));
    // The fight's begin callback at 1 s only counts; the 2.3 s delay opens the touch.
    Run(1.0f);
    panel->ToShowFightMove();
    EXPECT_FALSE(panel->handInShow);
    // Brings the time since the tap to about 2.2 s, just short of the delay; the next 0.2 s passes
    // it and supplies the second signal.
    Run(1.2f);
    EXPECT_FALSE(panel->handInShow);
    Run(0.2f);
    EXPECT_TRUE(panel->handInShow);
    EXPECT_TRUE(Shown(panel->touchHandImg.Get()));
    EXPECT_TRUE(Shown(panel->touchFootImg.Get()));
    EXPECT_EQ(Count("touch_open"), 1);
}

TEST_F(PanelFixture, ALateBeginCallbackOpensTheTouchAtOnce) {
    Build();
    panel->Btn_ClickToHelp();
    Run(2.5f);
    EXPECT_FALSE(panel->handInShow) << "the delay alone only counts";
    Run(1.5f);
    // The delay gave the first signal at 2.3 s, so this call at 4 s is the second and opens the
    // touch without further waiting.
    panel->ToShowFightMove();
    EXPECT_TRUE(panel->handInShow);
    panel->FightInCollider();
    // One call is enough this time: closing the touch does not bring back the need for two
    // signals.
    panel->ToShowFightMove();
    EXPECT_TRUE(panel->handInShow) << "every later begin callback opens the touch";
}

TEST_F(PanelFixture, PressesPickTheFootFirstAndIgnoreMisses) {
    Build();
    OpenTouch();
    ASSERT_TRUE(touch->touchBeginCallFun);
    EXPECT_FALSE(touch->touchCallFun);
    PlaceMarkers({500, 900}, {560, 920});  // overlapping markers

    // A miss must leave both markers up and the press callback in place, so that the player can
    // try again. The move callback is set only once a limb has been picked.
    touch->touchBeginCallFun({100, 100});
    EXPECT_EQ(Count("limb"), 0) << "outside both markers";
    EXPECT_TRUE(Shown(panel->touchHandImg.Get()));
    EXPECT_FALSE(touch->touchCallFun);

    // The point is 30 px across and 10 px up or down from both marker centres, so only the order
    // of the tests decides.
    touch->touchBeginCallFun({530, 910});
    EXPECT_EQ(Count("limb"), 1);
    EXPECT_TRUE(Shown(panel->touchFootImg.Get()));
    EXPECT_FALSE(Shown(panel->touchHandImg.Get())) << "inside both: the foot";
    EXPECT_TRUE(touch->touchCallFun);
    EXPECT_TRUE(touch->touchEndFun);
}

TEST_F(PanelFixture, AfterPickingTheHandAnyPressContinuesIt) {
    Build();
    OpenTouch();
    PlaceMarkers({300, 900}, {700, 400});
    std::vector<int> bones;
    std::vector<bool> fromBegin;
    // Replaces the fixture's listener, so Count would not see the events of this test.
    engine::Events::SetListener([&](const nlohmann::json& e) {
        if (e["event"] == "limb") {
            bones.push_back(e["bone"]);
            fromBegin.push_back(e["from_begin"]);
        }
    });
    // 90 px off on both axes is about 127 px from the centre, which a rectangular test accepts as
    // long as each half side is larger than 90.
    touch->touchBeginCallFun({300 + 90, 900 - 90});  // inside the hand marker, near its corner
    touch->touchEndFun();
    // Far from both markers, yet it resumes bone 17 with from_begin false, because the limb stays
    // chosen after a release.
    touch->touchBeginCallFun({1000, 1800});
    EXPECT_EQ(bones, (std::vector<int>{17, 17}));
    EXPECT_EQ(fromBegin, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Shown(panel->touchFootImg.Get()));
}

TEST_F(PanelFixture, MarkerHitTestIsStrictAndScaled) {
    Build();
    engine::RectTransform& m = *panel->touchFootImg;
    m.SetAnchors({0.5f, 0.5f});
    m.sizeDelta = {100, 60};
    m.transform().SetLocalScale({2, 1, 1});
    struct Case {
        glm::vec2 p;
        bool hit;
    };
    // Scale 2 makes the 100 by 60 marker 200 by 60 around (540, 960), so the half sides are 100
    // and 30. At x = 639 the offset is 99 and hits; at x = 640 it equals 100 and misses, as the
    // edge itself is outside.
    const Case cases[] = {{{540, 960}, true}, {{639, 960}, true},  {{640, 960}, false},
                          {{540, 989}, true}, {{540, 990}, false}, {{441, 931}, true}};
    for (const Case& c : cases) EXPECT_EQ(panel->isTouchInBody(m, c.p), c.hit) << c.p.x << "," << c.p.y;
}

TEST_F(PanelFixture, TheNinthResolvedAttackShowsSkip) {
    Build();
    // No frames run in this loop, so the delays started by each OpenTouch do not fire between
    // attacks.
    for (int i = 1; i <= 9; ++i) {
        OpenTouch();
        panel->FightInCollider();
        EXPECT_FALSE(panel->handInShow);
        EXPECT_FALSE(touch->touchBeginCallFun);
        EXPECT_EQ(Shown(panel->btnJumpNext.Get()), i >= 9) << "after attack " << i;
    }
    EXPECT_EQ(panel->attackTimes, 9);
}

TEST_F(PanelFixture, TheWinShowsTextEffectsAndNextOneSecondLater) {
    Build();
    OpenTouch();
    panel->GameLevelWin();
    EXPECT_TRUE(Shown(panel->winText.Get()));
    EXPECT_FALSE(Shown(panel->touchHandImg.Get()));
    EXPECT_FALSE(touch->touchBeginCallFun);
    for (auto& p : panel->winParticle) EXPECT_TRUE(p->IsPlaying());
    Run(0.95f);
    EXPECT_FALSE(Shown(panel->nextBtn.Get()));
    Run(0.1f);
    EXPECT_TRUE(Shown(panel->nextBtn.Get()));
    EXPECT_EQ(Count("win"), 1);
}

TEST_F(PanelFixture, ThePointingHandLoopsFromTheFootUntilARelease) {
    Build();
    OpenTouch();
    PlaceMarkers({300, 900}, {400, 300});
    // OpenTouch already started the tip while the markers were elsewhere; starting it again takes
    // the new foot position as the origin.
    panel->ShowLevelTip(true);  // again, now that the foot marker has its place
    Run(2.0f / 60.0f);
    EXPECT_TRUE(Shown(panel->handTrans.Get()));
    // Two frames in, the hand is still fading at the foot and has not begun its move to the screen
    // centre.
    EXPECT_NEAR(panel->handTrans->anchorMin.x, 400.0f / 1080.0f, 0.02f);
    Run(1.25f);  // 0.2 s fade, 1 s move, then the pause
    EXPECT_NEAR(panel->handTrans->anchorMin.x, 0.5f, 1e-3);
    EXPECT_NEAR(panel->handTrans->anchorMax.y, 0.5f, 1e-3);
    EXPECT_NEAR(panel->handImg->color.w, 1.0f, 1e-3);
    // A press on the foot marker is needed first, because the release callback is set when a limb
    // is picked.
    touch->touchBeginCallFun({400, 300});
    touch->touchEndFun();
    EXPECT_FALSE(Shown(panel->handTrans.Get()));
    EXPECT_FALSE(panel->moveHandleTip.IsActive());
}

}  // namespace
