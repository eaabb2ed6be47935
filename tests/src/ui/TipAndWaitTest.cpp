/*
 * Checks the two overlays that need no answer from the player: the tip, which rises, waits and
 * removes itself, and the wait spinner, which turns until it is hidden. Both are driven by fixed
 * frames of 1/60 s, so positions, angles and lifetimes can be tied to frame counts. Spinners are
 * found again by their tag, which is how hiding works without a pointer to them. The last test
 * reloads the scene while both kinds are open.
 */
#include "OverlayFixture.h"
#include "content/overlays/OverlayTemplates.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/GameOverlays.h"
#include "ui/GameTipLayer.h"
#include "ui/GameWait.h"

namespace {

using overlaytest::ExpectOnTop;

class TipTest : public overlaytest::OverlayFixture {
protected:
    GameTipLayer* TipOf(engine::GameObject* root) {
        return root->transform().Find("Panel/tipImg")->gameObject().GetComponent<GameTipLayer>();
    }
};

TEST_F(TipTest, RisesInFiveFramesAndRemovesItselfAfterItsCallback) {
    int removed = 0;
    engine::GameObject* root = OverlayShowTip(Scene(), content::GameTipTemplate(), "Level saved", [&] { ++removed; });
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().Parent(), nullptr) << "at the top level";
    // Needed because the tip destroys itself: this reference turns false then, while root would be
    // left dangling.
    engine::Ref<engine::GameObject> alive(root);
    GameTipLayer* tip = TipOf(root);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->nodeTipText->text, "Level saved");
    // The state is 0 while the tip rises and 1 once it has arrived; a tip that has not been given
    // its text has -1.
    EXPECT_EQ(tip->TipLayerState, 0);
    auto* rect = tip->gameObject().GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->anchorMin, glm::vec2(0.5f, 0.4f));
    EXPECT_EQ(rect->anchorMax, glm::vec2(0.5f, 0.4f));

    // The tip starts at 0.4 and climbs 0.02 in each frame, so it reaches 0.5 in the fifth.
    const float rise[] = {0.42f, 0.44f, 0.46f, 0.48f, 0.5f};
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        EXPECT_NEAR(tip->CurrentPostY, rise[i], 1e-5f) << "frame " << i + 1;
        EXPECT_NEAR(rect->anchorMin.y, rise[i], 1e-5f);
        EXPECT_NEAR(rect->anchorMax.y, rise[i], 1e-5f);
        EXPECT_FLOAT_EQ(rect->anchorMin.x, 0.5f);
        EXPECT_EQ(tip->TipLayerState, i < 4 ? 0 : 1);
    }
    // Adding 0.02 five times in floating point may miss 0.5 slightly, so an exact match means the
    // end value itself was stored.
    EXPECT_EQ(tip->CurrentPostY, 0.5f) << "exactly";
    ExpectOnTop(root);

    Frames(10);
    EXPECT_EQ(tip->CurrentPostY, 0.5f) << "risen tips stay put";
    // 5 + 10 frames have passed, which is 0.25 s. This brings the total to 1.55 s with the tip
    // still open, and the next 0.25 s to 1.8 s, so the removal must fall between those two times.
    RunSeconds(1.3f);
    EXPECT_EQ(removed, 0);
    EXPECT_TRUE(alive);
    RunSeconds(0.25f);
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(alive) << "gone in the frame of its callback";
}

TEST_F(TipTest, WithoutCallbackOrTextItBehavesAsSaid) {
    engine::Ref<engine::GameObject> plain(OverlayShowTip(Scene(), content::GameTipTemplate(), "no callback", nullptr));
    // Made from the template directly, without OverlayShowTip, so nobody hands it a text.
    engine::Ref<engine::GameObject> untold(Scene().Instantiate(content::GameTipTemplate()));
    // Longer than the 1.8 s by which a tip with a text is gone, so the second one is still there
    // because it waits, not because it is slow.
    RunSeconds(2.0f);
    EXPECT_FALSE(plain) << "removed without a callback too";
    ASSERT_TRUE(untold) << "a tip never told its text waits for it";
    EXPECT_EQ(TipOf(untold.Get())->TipLayerState, -1);
    ExpectOnTop(untold.Get());
}

TEST_F(TipTest, EmptyTemplateShowsNothing) {
    EXPECT_EQ(OverlayShowTip(Scene(), engine::Template{}, "x", nullptr), nullptr);
}

class WaitTest : public overlaytest::OverlayFixture {};

TEST_F(WaitTest, SpinsThirtyDegreeStepsTenTimesASecond) {
    engine::GameObject* root = OverlayShowWait(Scene(), content::GameWaitTemplate());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag, "LoadWait");
    GameWait* wait = root->GetComponentInChildren<GameWait>();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->transform().Parent(), &root->transform()) << "on a direct child of the canvas object";
    EXPECT_EQ(wait->angle, 0.0f);

    std::vector<float> seen;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        // Notes an angle only when it differs from the last one, so the list holds steps and not
        // frames.
        if (seen.empty() || seen.back() != wait->angle) seen.push_back(wait->angle);
    }
    ExpectOnTop(root);
    // The first step comes with the first frame; one second holds ten more or the tenth lands on it.
    ASSERT_GE(seen.size(), 10u);
    ASSERT_LE(seen.size(), 11u);
    for (size_t i = 0; i < seen.size(); ++i) {
        // Step 1 gives -30 and step 11 gives -330. fmod keeps the sign of its first argument, so
        // the angles run downward from 0.
        float expected = std::fmod(-30.0f * static_cast<float>(i + 1), 360.0f);
        EXPECT_FLOAT_EQ(seen[i], expected) << i;
    }
    glm::quat turned = wait->gameWaitTran->transform().LocalRotation();
    glm::quat want = engine::Euler(0.0f, 0.0f, wait->angle);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(glm::dot(turned, want)), 1.0f, 1e-5f);
}

TEST_F(WaitTest, AfterTwelveStepsTheAngleWrapsToZero) {
    engine::GameObject* root = OverlayShowWait(Scene(), content::GameWaitTemplate());
    GameWait* wait = root->GetComponentInChildren<GameWait>();
    std::vector<float> seen;
    // Stops after 13 angles. The limit of 90 frames, or 1.5 s, leaves room for twelve steps of 0.1
    // s and ends the loop if the spinner stands still.
    for (int i = 0; i < 90 && seen.size() < 13; ++i) {
        Frames(1);
        if (seen.empty() || seen.back() != wait->angle) seen.push_back(wait->angle);
    }
    ASSERT_GE(seen.size(), 12u);
    // Index 10 is the eleventh step, 11 * -30 = -330. The twelfth reaches -360, whose remainder by
    // 360 is 0.
    EXPECT_FLOAT_EQ(seen[10], -330.0f);
    EXPECT_FLOAT_EQ(seen[11], 0.0f) << "the remainder keeps the dividend's sign and wraps at -360";
}

TEST_F(WaitTest, HideWaitRemovesOneAtATimeAndNothingWhenNoneIsOpen) {
    EXPECT_FALSE(OverlayHideWait(Scene())) << "nothing open: nothing happens";
    Frames(1);
    OverlayShowWait(Scene(), content::GameWaitTemplate());
    OverlayShowWait(Scene(), content::GameWaitTemplate());
    Frames(1);
    EXPECT_TRUE(OverlayHideWait(Scene()));
    Frames(1);
    EXPECT_EQ(Scene().FindGameObjectsWithTag("LoadWait").size(), 1u);

    // One spinner was left over, so two are open now. Both calls below succeed and a third finds
    // none, although no frame has run to clear the removed ones away.
    OverlayShowWait(Scene(), content::GameWaitTemplate());
    // Two calls within one frame remove two spinners, not the same one twice.
    EXPECT_TRUE(OverlayHideWait(Scene()));
    EXPECT_TRUE(OverlayHideWait(Scene()));
    EXPECT_FALSE(OverlayHideWait(Scene()));
    Frames(1);
    EXPECT_TRUE(Scene().FindGameObjectsWithTag("LoadWait").empty());
}

TEST_F(WaitTest, AReloadTakesOpenOverlaysAlong) {
    // The builder creates nothing, so a root object found after the reload could only be a
    // leftover overlay.
    Scene().SetBuilder([](engine::Scene&) {});
    OverlayShowWait(Scene(), content::GameWaitTemplate());
    OverlayShowTip(Scene(), content::GameTipTemplate(), "tip", nullptr);
    Frames(2);
    // The reload is only requested here and is carried out in the frame that follows.
    Scene().RequestLoad();
    Frames(1);
    EXPECT_TRUE(Scene().RootObjects().empty());
    Frames(5);  // their routines died with them
}

}  // namespace
