/*
 * Checks the confirmation alert: its texts, its pop-in animation, its buttons and its place above
 * other canvases. Open shows the alert through OverlayShowAlert and keeps its root, and the tests
 * press buttons directly or ask the event system which one a point hits. An answer arrives in the
 * callback during the press, while the alert's object goes away in the next frame, so tests run a
 * frame before they expect it gone.
 */
#include "OverlayFixture.h"
#include "content/overlays/OverlayTemplates.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/GameAlertLayer.h"
#include "ui/GameOverlays.h"

namespace {

using overlaytest::ExpectOnTop;

class AlertTest : public overlaytest::OverlayFixture {
protected:
    // An empty calcel gives the alert with a single button. The callback stores answers in the
    // fixture, so they can still be read after the alert has gone.
    GameAlertLayer* Open(const std::string& calcel) {
        root = OverlayShowAlert(
            Scene(), content::GameAlertTemplate(), "Skip this level?", "Yes", calcel,
            [this](bool sure) { answers.push_back(sure); }, GlobalHandle::ButtonSound());
        alive.Reset(root);
        return root->transform().Find("gameAlert")->gameObject().GetComponent<GameAlertLayer>();
    }
    engine::Button* SureButton(GameAlertLayer* a) {
        return a->sureBtnTrnas->gameObject().GetComponent<engine::Button>();
    }
    // The cancel button sits on the same object as its label, while the confirm button has a
    // rectangle of its own.
    engine::Button* CancelButton(GameAlertLayer* a) {
        return a->calcelText->gameObject().GetComponent<engine::Button>();
    }

    engine::GameObject* root = nullptr;
    // Turns false once the alert's object is destroyed. The plain root pointer can't tell, and
    // must not be followed after that.
    engine::Ref<engine::GameObject> alive;
    std::vector<bool> answers;
};

TEST_F(AlertTest, ShowsItsTextsOnTheTopLayerAndPopsIn) {
    GameAlertLayer* alert = Open("No");
    EXPECT_EQ(alert->showContent->text, "Skip this level?");
    EXPECT_EQ(alert->sureText->text, "Yes");
    EXPECT_EQ(alert->calcelText->text, "No");
    EXPECT_TRUE(alert->midLine->gameObject().activeSelf());
    EXPECT_TRUE(alert->calcelText->gameObject().activeSelf());

    Frames(1);
    ExpectOnTop(root);
    engine::Transform& box = alert->alertbackground->transform();
    float peak = 0.0f;
    // 30 frames of 1/60 s make 0.5 s, which covers the whole 0.3 s pop. The peak is taken before
    // each step, so the first sample is the scale left by the frame above.
    for (int i = 0; i < 30; ++i) {
        peak = std::max(peak, box.LocalScale().x);
        Frames(1);
    }
    EXPECT_GT(peak, 1.05f) << "overshoots toward 1.1";
    EXPECT_LT(peak, 1.2f) << "the back curve overshoots its end a little";
    EXPECT_FLOAT_EQ(box.LocalScale().x, 1.0f) << "settles at full size after 0.3 s";
    EXPECT_FLOAT_EQ(box.LocalScale().y, 1.0f);
}

TEST_F(AlertTest, PopStartsFromEightTenths) {
    GameAlertLayer* alert = Open("No");
    Frames(1);
    EXPECT_LT(alert->alertbackground->transform().LocalScale().x, 1.0f);
    EXPECT_GE(alert->alertbackground->transform().LocalScale().x, 0.8f);
}

TEST_F(AlertTest, EmptyCancelLeavesOneCentredConfirmButton) {
    GameAlertLayer* alert = Open("");
    EXPECT_FALSE(alert->midLine->gameObject().activeSelf());
    EXPECT_FALSE(alert->calcelText->gameObject().activeSelf());
    EXPECT_FALSE(CancelButton(alert)->Clickable()) << "the hidden cancel cannot be pressed";
    // Equal minimum and maximum anchors tie the button to a single point of its parent.
    EXPECT_EQ(alert->sureBtnTrnas->anchorMin, glm::vec2(0.52f, 0.22f));
    EXPECT_EQ(alert->sureBtnTrnas->anchorMax, glm::vec2(0.52f, 0.22f));
    Frames(1);
    SureButton(alert)->Click();
    EXPECT_EQ(answers, std::vector<bool>{true});
    // The press only asks for removal; the object is gone after this frame.
    Frames(1);
    EXPECT_FALSE(alive);
}

TEST_F(AlertTest, ButtonsReportPlayTheClickWhenSoundIsOnAndClose) {
    struct Case {
        bool pressSure;
        bool soundOn;
    };
    // Covers both buttons with sound off and on, since the answer must not depend on the sound
    // setting.
    for (Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(::testing::Message() << "sure " << c.pressSure << " sound " << c.soundOn);
        Sound* sound = MakeHub();
        if (c.soundOn) sound->SetSoudnState(true);
        // The fixture lives through all four turns, so the previous answer would otherwise still
        // be in the list.
        answers.clear();
        GameAlertLayer* alert = Open("No");
        Frames(1);
        engine::Button* button = c.pressSure ? SureButton(alert) : CancelButton(alert);
        button->Click();
        button->Click();  // a second press before the removal reports nothing more
        EXPECT_EQ(answers, std::vector<bool>{c.pressSure});
        // Two presses were made, yet the click plays once at most: the ignored second press is
        // silent too.
        EXPECT_EQ(sound->BtnSource->PlayCount(), c.soundOn ? 1 : 0);
        Frames(1);
        EXPECT_FALSE(alive);
        // Destroys the hub, the parent of the sound object, at once, so the next turn's alert
        // can't find the old hub and play on its source.
        Scene().DestroyImmediate(&sound->gameObject().transform().Parent()->gameObject());
    }
}

TEST_F(AlertTest, PressesReachTheAlertBeforeThePlaySceneUnderIt) {
    // A play-scene canvas with a full-screen button under the alert.
    engine::GameObject* play = Scene().CreateGameObject("PlayCanvas");
    play->AddComponent<engine::RectTransform>();
    play->AddComponent<engine::Canvas>([](engine::Canvas& c) { c.sortingOrder = 5; });
    engine::GameObject* under = Scene().CreateGameObject("under", &play->transform());
    // Anchors from 0 to 1 without offsets stretch this button over the whole canvas, so it also
    // lies under the point tested below.
    under->AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        r.Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    });
    under->AddComponent<engine::Button>();
    GameAlertLayer* alert = Open("No");
    // Lets the 0.3 s pop finish, so the button's centre is measured at its final size.
    RunSeconds(0.5f);
    glm::vec2 onSure = alert->sureBtnTrnas->ScreenCenter();
    EXPECT_EQ(engine::EventSystem::ButtonAt(Scene(), onSure), SureButton(alert));
}

TEST_F(AlertTest, AlertWithoutCallbackOrHubStillCloses) {
    // No MakeHub call comes before this, so the alert has neither a sound player to find nor a
    // callback to call.
    root = OverlayShowAlert(Scene(), content::GameAlertTemplate(), "Note", "OK", "", nullptr);
    alive.Reset(root);
    GameAlertLayer* alert = root->transform().Find("gameAlert")->gameObject().GetComponent<GameAlertLayer>();
    Frames(1);
    SureButton(alert)->Click();
    Frames(1);
    EXPECT_FALSE(alive);
}

}  // namespace
