/*
 * Checks how a panel adapts to the screen in two separate steps. When the component is added, it
 * picks whether the canvas scaler follows width or height; in the first frame after that, it moves
 * the panel's anchors onto the safe area. Later changes of the safe area are taken up only through
 * Refresh. The screen size and safe area are global state, so the tests set them before they make
 * a panel.
 */
#include "OverlayFixture.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "ui/MainPlanel_AutoFit.h"

namespace {

class PanelFitTest : public overlaytest::OverlayFixture {
protected:
    /// A panel with a rectangle (and a scaler when asked) inside a canvas covering the screen.
    MainPlanel_AutoFit* MakePanel(bool withScaler, glm::vec2 reference = {1080.0f, 1920.0f}) {
        engine::GameObject* canvas = Scene().CreateGameObject("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* panel = Scene().CreateGameObject("Panel", &canvas->transform());
        panel->AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
            r.Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        });
        if (withScaler) {
            // The scaler has to exist before the component under test is added, because that is
            // when the match value is chosen.
            panel->AddComponent<engine::CanvasScaler>([&](engine::CanvasScaler& s) {
                s.referenceResolution = reference;
                s.matchWidthOrHeight = 0.5f;  // something neither choice gives
            });
        }
        // Added last, with the rectangle and the scaler already in place for it to find.
        return panel->AddComponent<MainPlanel_AutoFit>();
    }
};

TEST_F(PanelFitTest, WiderScreensMatchHeightOthersWidth) {
    struct Case {
        int w, h;
        glm::vec2 reference;
        float match;
    };
    // The match is 1 when the screen's width / height exceeds that of the reference. 1536 / 2048 =
    // 0.75 is above 1080 / 1920 = 0.5625 and gives 1; 1080 / 2400 = 0.45 gives 0. Equal
    // proportions also give 0.
    const Case cases[] = {
        {1440, 2560, {1080, 1920}, 0.0f},                                    // equal proportions
        {1080, 2400, {1080, 1920}, 0.0f},                                    // taller
        {1536, 2048, {1080, 1920}, 1.0f},                                    // wider
        {1080, 1920, {1080, 1920}, 0.0f}, {2400, 1080, {1080, 1920}, 1.0f},  // landscape
        {720, 1600, {1080, 1920}, 0.0f},  {1920, 1080, {1920, 1080}, 0.0f},  // a landscape layout on its own screen
        {1080, 1920, {1920, 1080}, 0.0f},
    };
    for (const Case& c : cases) {
        engine::Screen::SetSize(c.w, c.h);
        MainPlanel_AutoFit* fit = MakePanel(true, c.reference);
        // No frame has run yet, so the value must have been set on creation. It can be compared
        // exactly, being 0 or 1.
        EXPECT_EQ(fit->gameObject().GetComponent<engine::CanvasScaler>()->matchWidthOrHeight, c.match)
            << c.w << "x" << c.h << " on " << c.reference.x << "x" << c.reference.y;
        EXPECT_EQ(fit->Panel.Get(), fit->gameObject().GetComponent<engine::RectTransform>());
    }
}

TEST_F(PanelFitTest, WithoutScalerOnlyTakesThePanel) {
    // On this screen a scaler would be switched to match height; here there is none, and creation
    // must cope with that.
    engine::Screen::SetSize(1536, 2048);
    MainPlanel_AutoFit* fit = MakePanel(false);
    EXPECT_EQ(fit->Panel.Get(), fit->gameObject().GetComponent<engine::RectTransform>());
    EXPECT_EQ(fit->LastSafeArea, glm::vec4(0.0f)) << "nothing applied before the first frame";
}

TEST_F(PanelFitTest, SafeAreaIsAppliedOnceAfterCreation) {
    struct Case {
        int w, h;
        glm::vec4 safe;
    };
    // A safe area is x, y, width, height in pixels. In the second case y starts at 96 and ends at
    // 96 + 2232 = 2328 of 2400, so the anchors become 0.04 and 0.97 and leave 96 and 72 pixels
    // free at the two ends.
    const Case cases[] = {
        {1080, 1920, {0, 0, 1080, 1920}},    // no notch: the whole screen
        {1080, 2400, {0, 96, 1080, 2232}},   // notch above, gesture bar below
        {2400, 1080, {120, 0, 2160, 1080}},  // landscape with a side notch
        {1440, 3200, {36, 120, 1368, 2960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        engine::Screen::SetSize(c.w, c.h);
        engine::Screen::SetSafeArea(c.safe);
        MainPlanel_AutoFit* fit = MakePanel(true);
        Frames(1);
        EXPECT_EQ(fit->LastSafeArea, c.safe);
        engine::RectTransform* panel = fit->Panel.Get();
        const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
        EXPECT_FLOAT_EQ(panel->anchorMin.x, c.safe.x / w);
        EXPECT_FLOAT_EQ(panel->anchorMin.y, c.safe.y / h);
        EXPECT_FLOAT_EQ(panel->anchorMax.x, (c.safe.x + c.safe.z) / w);
        EXPECT_FLOAT_EQ(panel->anchorMax.y, (c.safe.y + c.safe.w) / h);
        // The panel's pixels now cover the safe area.
        engine::ScreenRect onScreen = panel->ScreenRectangle();
        // Half a pixel of tolerance absorbs the rounding from pixels to fractions and back.
        EXPECT_NEAR(onScreen.min.x, c.safe.x, 0.5f);
        EXPECT_NEAR(onScreen.min.y, c.safe.y, 0.5f);
        EXPECT_NEAR(onScreen.size.x, c.safe.z, 0.5f);
        EXPECT_NEAR(onScreen.size.y, c.safe.w, 0.5f);

        // Once: a later change waits for a Refresh, and a Refresh with the same area changes nothing.
        glm::vec2 before = panel->anchorMin;
        // Differs from every case above in y, so a panel that followed the change by itself would
        // show it in its lower anchor.
        engine::Screen::SetSafeArea({0, 10, c.safe.z, c.safe.w - 10});
        Frames(3);
        EXPECT_EQ(panel->anchorMin, before);
        fit->Refresh();
        EXPECT_FLOAT_EQ(panel->anchorMin.y, 10.0f / h);
        // A value that no safe area here produces. If Refresh applied the unchanged area again, it
        // would overwrite this mark.
        panel->anchorMin = {0.25f, 0.25f};
        fit->Refresh();
        EXPECT_EQ(panel->anchorMin, glm::vec2(0.25f, 0.25f)) << "unchanged safe area: no work";
    }
}

}  // namespace
