/*
 * Draws rectangles, text and particles through the renderer's UI layer and judges the result by
 * reading pixels back. The smaller tests draw between BeginUi and EndUi on an otherwise empty
 * frame, so whatever is bright must come from the UI; PlayScreenLook runs the same steps itself
 * because it draws a scene first. Shapes are placed in canvas units, two to a frame pixel, with y
 * upwards, and tests convert between the two by that fixed factor. The renderer is shared by the
 * whole suite, so every frame begun has to be ended.
 */
#include <cmath>

#include "GlFixture.h"
#include "TestStage.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

class UiLayerTest : public GlTest {
protected:
    // Opens the frame before the layer. The reference is to the renderer's own layer, and each
    // call needs a matching EndUi.
    UiLayer& BeginUi() {
        renderer().BeginFrame(kWidth, kHeight);
        UiLayer& ui = renderer().Ui();
        ui.Begin(kWidth, kHeight, UiLayer::ScaleFor({kWidth, kHeight}));
        return ui;
    }
    // The layer has to end inside the frame it was begun in, and the pixels are read only after
    // the frame has ended.
    CapturedImage EndUi() {
        renderer().Ui().End();
        renderer().EndFrame(false);
        return renderer().ReadFrame();
    }
    // Canvas point to frame pixel (the canvas is 1080 x 1920 on a 540 x 960 frame).
    static uint32_t At(const CapturedImage& img, glm::vec2 canvas) {
        // Fractions are cut off, so two neighbouring canvas points can land on one pixel: 540 and
        // 541 both give 270.
        return img.At(static_cast<int>(canvas.x * 0.5f), static_cast<int>(canvas.y * 0.5f));
    }
};

TEST_F(UiLayerTest, CanvasFollowsTheReferenceWidth) {
    EXPECT_FLOAT_EQ(UiLayer::ScaleFor({540, 960}), 0.5f);
    EXPECT_FLOAT_EQ(UiLayer::ScaleFor({1080, 1920}), 1.0f);
    // A last argument of 1 lets the height decide: 1080 / 1920 = 0.5625, where the width alone
    // would give 1.
    EXPECT_NEAR(UiLayer::ScaleFor({1080, 1080}, {1080, 1920}, 1.0f), 1080.0f / 1920.0f, 1e-6f);
    UiLayer& ui = BeginUi();
    EXPECT_FLOAT_EQ(ui.CanvasSize().x, 1080.0f);
    EXPECT_FLOAT_EQ(ui.CanvasSize().y, 1920.0f);
    // The picture is not needed, but the frame must be closed for the tests that follow.
    EndUi();
}

TEST_F(UiLayerTest, RoundedRectFillsItsShapeAndRoundsItsCorners) {
    UiLayer& ui = BeginUi();
    glm::vec2 centre(540.0f, 960.0f), size(600.0f, 300.0f);
    ui.Rect({.centre = centre, .size = size, .colour = {0.2f, 0.7f, 0.3f, 1.0f}, .radius = 80.0f});
    CapturedImage img = EndUi();
    uint32_t inside = At(img, centre);
    // Colours reach the frame without a gamma curve: 0.2 * 255 = 51, 0.7 * 255 = 178.5 and 0.3 *
    // 255 = 76.5, with 2 levels left for rounding.
    EXPECT_NEAR(R(inside), 51, 2);
    EXPECT_NEAR(G(inside), 178, 2);
    EXPECT_NEAR(B(inside), 77, 2);
    EXPECT_EQ(At(img, centre + glm::vec2(290.0f, 0.0f)), inside);       // near the right edge, mid-height
    EXPECT_EQ(At(img, centre - glm::vec2(0.0f, 140.0f)), inside);       // near the bottom edge
    // The rounding's centre lies 80 in from the corner on both axes, so this point is 74 away on
    // each, about 105 in all and beyond the radius of 80.
    uint32_t corner = At(img, centre + size * 0.5f - glm::vec2(6.0f));  // inside the box, outside the rounding
    EXPECT_LT(G(corner), 20) << std::hex << corner;
    EXPECT_LT(G(At(img, centre + glm::vec2(330.0f, 0.0f))), 20);  // beside it
    // The edge is anti-aliased: some pixel along a rounded corner is partly covered.
    bool partial = false;
    for (int i = 0; i < 40 && !partial; ++i) {
        // Walks a quarter circle around the rounding's centre, about 1.6 pixels a step. Cutting to
        // whole pixels can miss the blended edge at a given step, so one hit among the 40 is
        // enough.
        float a = static_cast<float>(i) / 40.0f * 1.5708f;
        glm::vec2 p = centre + size * 0.5f - glm::vec2(80.0f) + glm::vec2(std::cos(a), std::sin(a)) * 80.0f;
        int g = G(At(img, p));
        partial = g > 20 && g < 170;
    }
    EXPECT_TRUE(partial);
}

TEST_F(UiLayerTest, TextInksWhereItIsPlaced) {
    UiLayer& ui = BeginUi();
    // The transparent shadow keeps the shadow from adding ink outside the measured box.
    UiTextDef def{.text = "Level 1",
                  .position = {540.0f, 1500.0f},
                  .size = 96.0f,
                  .colour = {1, 1, 1, 1},
                  .shadowColour = {0, 0, 0, 0}};
    glm::vec2 box = ui.MeasureText(def);
    ui.Text(def);
    CapturedImage img = EndUi();
    EXPECT_GT(box.x, 250.0f);
    EXPECT_LT(box.x, 450.0f);

    // Count bright pixels inside the text's box and outside it.
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // Edge pixels less than about half covered are not counted as ink.
            if (R(img.At(x, y)) < 128) continue;
            glm::vec2 c(static_cast<float>(x) * 2.0f, static_cast<float>(y) * 2.0f);
            // The box is centred on the text's position, and the slack of 4 canvas units is two
            // pixels.
            bool in = std::abs(c.x - 540.0f) <= box.x * 0.5f + 4.0f && std::abs(c.y - 1500.0f) <= box.y * 0.5f + 4.0f;
            (in ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 800);
    // This also needs a dark background, which is why no scene is drawn here.
    EXPECT_EQ(outside, 0);
}

// Every language's text on one screen, over the stage: the picture to look at.
TEST_F(UiLayerTest, PlayScreenLook) {
    // The fixture holds only a window and a renderer, so the scene needs an engine of its own.
    Engine engine;
    TestStage stage = BuildTestStage(engine.GetScene());
    renderer().BeginFrame(kWidth, kHeight);
    renderer().DrawScene(engine.GetScene(), stage.camera, {});
    UiLayer& ui = renderer().Ui();
    ui.Begin(kWidth, kHeight, UiLayer::ScaleFor({kWidth, kHeight}));
    const glm::vec4 white{1, 1, 1, 1}, ink{0.13f, 0.15f, 0.22f, 1};
    ui.Text({.text = "Level 12", .position = {540, 1740}, .size = 92, .colour = white});
    // The help button: soft shadow, body, label.
    ui.Rect({.centre = {540, 330}, .size = {520, 170}, .colour = {0, 0, 0, 0.25f}, .radius = 85, .softness = 30});
    // Drawn after the shadow and 12 units higher, so the shadow shows beneath it. A radius of half
    // the height makes the ends full half circles.
    ui.Rect({.centre = {540, 342}, .size = {500, 160}, .colour = {1.0f, 0.74f, 0.18f, 1}, .radius = 80});
    ui.Text({.text = "帮助他！",
             .position = {540, 342},
             .size = 70,
             .colour = ink,
             .language = "zh-Hans",
             .shadowColour = {0, 0, 0, 0}});
    // The vibration toggle.
    ui.Rect({.centre = {960, 1780}, .size = {120, 120}, .colour = {1, 1, 1, 0.85f}, .radius = 60});
    ui.Rect({.centre = {960, 1780}, .size = {36, 64}, .colour = ink, .radius = 8});
    // Markers over the defender's left hand and foot.
    for (glm::vec3 limb : {glm::vec3(-0.3f, 0.84f, 0.2f), glm::vec3(-0.1f, 0.04f, 0.06f)}) {
        // The defender stands at the origin unturned, so the local positions of its hand.L and
        // foot.L in TestStage.cpp are world positions too.
        glm::vec3 s = stage.camera.WorldToScreen(limb, kWidth, kHeight);
        // WorldToScreen was given the frame's size and answers in frame pixels, so doubling gives
        // canvas units.
        glm::vec2 c(s.x * 2.0f, s.y * 2.0f);
        ui.Rect({.centre = c, .size = {130, 130}, .colour = {1, 1, 1, 0.3f}, .radius = 65, .softness = 16});
        ui.Rect({.centre = c, .size = {70, 70}, .colour = {1.0f, 0.9f, 0.3f, 0.9f}, .radius = 35});
    }
    ui.Text(
        {.text = "繼續  跳過  幫助他！", .position = {540, 1560}, .size = 56, .colour = white, .language = "zh-Hant"});
    ui.Text({.text = "ให้เราทําคะแนนที่ดีกว่า", .position = {540, 1460}, .size = 56, .colour = white, .language = "th"});
    // Russian and Vietnamese share one string under one language tag, so Cyrillic and accented
    // Latin letters must both come out of a single call.
    ui.Text({.text = "Видео готовится!! · Lần sau · 다음 번에",
             .position = {540, 1370},
             .size = 44,
             .colour = white,
             .language = "ru"});
    // Positions, sizes and tints follow from the index alone, with no randomness, so the picture
    // is the same on each run. Sizes step from 30 to 62 and green from 0.55 to 0.87.
    for (int i = 0; i < 24; ++i) {
        float a = static_cast<float>(i) * 0.7f;
        ui.Particle({540 + 300 * std::cos(a), 1000 + 240 * std::sin(a * 1.3f)},
                    30.0f + static_cast<float>(i % 5) * 8.0f,
                    {1.0f, 0.55f + 0.08f * static_cast<float>(i % 5), 0.2f, 0.8f});
    }
    ui.Text({.text = "You win!", .position = {540, 1000}, .size = 130, .colour = {1.0f, 0.86f, 0.25f, 1}});
    ui.End();
    renderer().EndFrame(false);
    ASSERT_TRUE(renderer().SaveScreenshot(OutPath("play_screen.png")));
    // The help button's body colour shows beside its label.
    uint32_t button = renderer().ReadFrame().At(540 / 2 - 110, 342 / 2);
    // The pixel (160, 171) is canvas (320, 342), 30 units inside the body's left edge. The body's
    // red is 255 and its blue 0.18 * 255, about 46.
    EXPECT_GT(R(button), 220);
    EXPECT_LT(B(button), 80);
}

}  // namespace
}  // namespace engine
