#include <cstdlib>

#include "GlFixture.h"
#include "TestStage.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

class ContextLossTest : public GlTest {
protected:
    // The stage with a text and an image over it: meshes, shaders, shadow map, atlas and a texture.
    CapturedImage DrawFrame(const TestStage& stage, const UiTexture& image) {
        renderer().BeginFrame(kWidth, kHeight);
        renderer().DrawScene(engine_.GetScene(), stage.camera, {});
        UiLayer& ui = renderer().Ui();
        ui.Begin(kWidth, kHeight, UiLayer::ScaleFor({kWidth, kHeight}));
        ui.Text({.text = "Level 7", .position = {540.0f, 1700.0f}, .size = 90.0f});
        ui.Image({.texture = &image, .centre = {200.0f, 300.0f}, .size = {160.0f, 160.0f}});
        ui.End();
        renderer().EndFrame(false);
        return renderer().ReadFrame();
    }
    static UiTexture Checker() {
        unsigned char rgba[4 * 4 * 4];
        for (int i = 0; i < 16; ++i) {
            const bool on = ((i % 4) + (i / 4)) % 2 == 0;
            for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = on ? 250 : static_cast<unsigned char>(c == 0 ? 200 : 20);
            rgba[i * 4 + 3] = 255;
        }
        return UiLayer::MakeTexture(4, 4, rgba);
    }
    static int DifferentPixels(const CapturedImage& a, const CapturedImage& b, int tolerance) {
        int count = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4) {
            for (size_t c = 0; c < 3; ++c) {
                if (std::abs(int{a.rgba[i + c]} - int{b.rgba[i + c]}) > tolerance) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }

    Engine engine_;
};

TEST_F(ContextLossTest, TheFrameAfterANewContextIsTheFrameBefore) {
    TestStage stage = BuildTestStage(engine_.GetScene());
    UiTexture image = Checker();
    CapturedImage before = DrawFrame(stage, image);
    const int restoresBefore = renderer().Restores();

    ForgetGlObjects();
    ASSERT_TRUE(window()->RecreateContext());
    EXPECT_FALSE(image.texture) << "a texture of the lost context still reads as live";
    image = Checker();  // its owner makes it anew, as the canvas drawer does
    CapturedImage after = DrawFrame(stage, image);
    ASSERT_TRUE(renderer().SaveScreenshot(OutPath("context_after.png")));

    EXPECT_EQ(renderer().Restores(), restoresBefore + 1);
    ASSERT_EQ(after.rgba.size(), before.rgba.size());
    EXPECT_EQ(DifferentPixels(before, after, 2), 0) << "the new context draws another picture";
    // Glyphs came back from the atlas's own copy: the text is still there.
    EXPECT_GT(DifferentPixels(after, DrawFrame(stage, UiTexture{}), 2), 0);
}

TEST_F(ContextLossTest, HandlesOfALostContextAreNeverDeletedOnTheNextOne) {
    GlTexture old = MakeTexture();
    const GLuint oldName = old.Id();
    ASSERT_NE(oldName, 0u);
    ForgetGlObjects();
    ASSERT_TRUE(window()->RecreateContext());
    GlTexture fresh = MakeTexture();
    EXPECT_EQ(old.Id(), 0u);
    old = GlTexture();  // must not delete the new context's object of the same name
    glBindTexture(GL_TEXTURE_2D, fresh.Id());
    EXPECT_EQ(glIsTexture(fresh.Id()), GL_TRUE);
    // Let the renderer catch up for the tests after this one.
    renderer().BeginFrame(kWidth, kHeight);
    renderer().EndFrame(false);
}

}  // namespace
}  // namespace engine
