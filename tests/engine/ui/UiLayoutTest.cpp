/*
 * Checks where interface rectangles end up on screen and how clicks find them. The fixture builds
 * a canvas that measures 1080 x 1920 with y pointing up; the layout tests hang RectTransforms
 * under it and compare their screen rectangles with numbers worked out by hand. The last test
 * drives a scripted pointer, an event system and a button through whole engine frames, so a click
 * has to come out of queued presses and releases.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "support/FreshContext.h"

namespace {

class UiFixture : public ::testing::Test {
protected:
    testsupport::FreshContext fresh;  // first: everything below runs in it

    UiFixture() {
        canvasObj = scene().CreateGameObject("Canvas");
        canvasRect = canvasObj->AddComponent<engine::RectTransform>();
        scaler = canvasObj->AddComponent<engine::CanvasScaler>();
        canvas = canvasObj->AddComponent<engine::Canvas>();
    }
    engine::Scene& scene() { return eng.GetScene(); }
    engine::RectTransform* Add(engine::Transform& parent, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pivot,
                               glm::vec2 pos, glm::vec2 size) {
        auto* go = scene().CreateGameObject("e", &parent);
        return go->AddComponent<engine::RectTransform>(
            [&](engine::RectTransform& r) { r.Set(aMin, aMax, pivot, pos, size); });
    }

    engine::Engine eng;
    engine::GameObject* canvasObj = nullptr;
    engine::RectTransform* canvasRect = nullptr;
    engine::CanvasScaler* scaler = nullptr;
    engine::Canvas* canvas = nullptr;
};

TEST_F(UiFixture, RectanglesFollowAnchorsPivotPositionAndSize) {
    struct Case {
        const char* what;
        glm::vec2 aMin, aMax, pivot, pos, size;
        glm::vec2 wantMin, wantSize;
    };
    // The expected minimum is anchor point + pos - pivot * size. In the top-left case the anchor
    // is (0, 1920), the pivot lands on (60, 1860), and as it sits on the top edge the bottom is
    // 1860 - 150 = 1710. Where the anchors are apart, size is added to the span between them: 1080
    // - 100 = 980 wide.
    const Case cases[] = {
        {"centre anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910}, {200, 100}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {60, -60}, {150, 150}, {60, 1710}, {150, 150}},
        {"bottom centre, pivot at bottom",
         {0.5f, 0},
         {0.5f, 0},
         {0.5f, 0},
         {0, 300},
         {560, 190},
         {260, 300},
         {560, 190}},
        {"stretch with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, {50, 100}, {980, 1720}},
        {"bottom-right", {1, 0}, {1, 0}, {1, 0}, {-60, 110}, {300, 140}, {720, 110}, {300, 140}},
    };
    for (const Case& c : cases) {
        engine::RectTransform* r = Add(canvasObj->transform(), c.aMin, c.aMax, c.pivot, c.pos, c.size);
        engine::ScreenRect s = r->ScreenRectangle();
        EXPECT_NEAR(s.min.x, c.wantMin.x, 1e-3) << c.what;
        EXPECT_NEAR(s.min.y, c.wantMin.y, 1e-3) << c.what;
        EXPECT_NEAR(s.size.x, c.wantSize.x, 1e-3) << c.what;
        EXPECT_NEAR(s.size.y, c.wantSize.y, 1e-3) << c.what;
    }
}

TEST_F(UiFixture, NestedElementsAndScaleCompose) {
    engine::RectTransform* panel = Add(canvasObj->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    engine::RectTransform* box =
        Add(panel->transform(), {0.25f, 0.25f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {10, 20}, {100, 50});
    box->transform().SetLocalScale({2.0f, 3.0f, 1.0f});
    // Pivot at (270+10, 480+20); the scale grows the box about its pivot.
    EXPECT_NEAR(box->ScreenCenter().x, 280.0f, 1e-3);
    EXPECT_NEAR(box->ScreenCenter().y, 500.0f, 1e-3);
    EXPECT_NEAR(box->ScreenRectangle().size.x, 200.0f, 1e-3);
    EXPECT_NEAR(box->ScreenRectangle().size.y, 150.0f, 1e-3);
    // Half the box is 50 x 25 before scaling, so its corner lies at (280 + 50 * 2, 500 + 25 * 3).
    engine::RectTransform* child = Add(box->transform(), {1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    // The box's top-right corner, reached through the parent's scale.
    EXPECT_NEAR(child->ScreenCenter().x, 380.0f, 1e-3);
    EXPECT_NEAR(child->ScreenCenter().y, 575.0f, 1e-3);
}

TEST_F(UiFixture, ScalerMapsTheReferenceLayoutOntoOtherScreens) {
    struct Case {
        int w, h;
        float match, factor;
    };
    // A match of 0 follows the width ratio and 1 the height ratio. In between the blend is
    // geometric: 2160 x 960 has ratios 2 and 0.5, which cancel to 1 at match 0.5, where a plain
    // average would give 1.25.
    const Case cases[] = {{1080, 1920, 0.0f, 1.0f},
                          {540, 960, 0.5f, 0.5f},
                          {2160, 1920, 0.0f, 2.0f},
                          {2160, 1920, 1.0f, 1.0f},
                          {2160, 960, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        scaler->matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler->ScaleFactorFor({c.w, c.h}), c.factor, 1e-4) << c.w << "x" << c.h << " match " << c.match;
    }
    // The loop leaves match at 0.5, which does not matter here because both ratios are 0.5. No
    // frame runs in this test, so FitToScreen is called by hand after the size changes.
    engine::Screen::SetSize(540, 960);
    canvas->FitToScreen();
    engine::RectTransform* topRight = Add(canvasObj->transform(), {1, 1}, {1, 1}, {1, 1}, {-60, -60}, {150, 150});
    // The layout keeps its proportions: 60 reference units from the corner are 30 pixels here.
    EXPECT_NEAR(topRight->ScreenRectangle().Max().x, 510.0f, 1e-3);
    EXPECT_NEAR(topRight->ScreenRectangle().size.x, 75.0f, 1e-3);
}

TEST_F(UiFixture, ClickNeedsPressAndReleaseOnTheSameShownButton) {
    engine::Pointer::Reset();
    auto owned = std::make_unique<engine::ScriptPointer>();
    engine::ScriptPointer& pointer = *owned;
    engine::Pointer::SetSource(std::move(owned));
    // Once attached, the pointer is polled by the engine's frames; this test makes no Poll call of
    // its own.
    engine::Pointer::Attach(eng);
    scene().CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    engine::RectTransform* r =
        Add(canvasObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    int clicks = 0;
    engine::Button* button = r->gameObject().AddComponent<engine::Button>();
    button->onClick = [&] { ++clicks; };
    auto frame = [&] { eng.Frame(1.0f / 60.0f); };

    // The button spans 440 to 640 across and 860 to 1060 up, so this point is its centre.
    pointer.Press({540, 960});
    frame();
    pointer.Release();
    frame();
    EXPECT_EQ(clicks, 1) << "press and release inside";

    pointer.Press({540, 960});
    frame();
    // Move and release are queued for the same frame, so the release must be judged at the new
    // position.
    pointer.MoveTo({10, 10});
    pointer.Release();
    frame();
    EXPECT_EQ(clicks, 1) << "released outside";

    // The press and release that follow match the first round, so only the hidden object can
    // account for the missing click.
    r->gameObject().SetActive(false);
    pointer.Press({540, 960});
    frame();
    pointer.Release();
    frame();
    EXPECT_EQ(clicks, 1) << "hidden button";
    engine::Pointer::Reset();
}

}  // namespace
