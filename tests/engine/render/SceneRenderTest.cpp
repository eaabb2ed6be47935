#include <cmath>
#include <functional>
#include <set>
#include <string>

#include <stb_image.h>
#include <glm/gtc/matrix_transform.hpp>

#include "GlFixture.h"
#include "TestStage.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/SceneRenderer.h"

namespace engine {
namespace {

class SceneRenderTest : public GlTest {
protected:
    // Draws the test stage and returns the frame.
    CapturedImage DrawStage(const TestStage& stage, const SceneLighting& lighting = {}) {
        renderer().BeginFrame(kWidth, kHeight);
        renderer().DrawScene(engine_.GetScene(), stage.camera, lighting);
        renderer().EndFrame(false);
        return renderer().ReadFrame();
    }
    // The frame's pixel under a world point.
    static uint32_t PixelAt(const CapturedImage& img, const CameraView& cam, glm::vec3 world) {
        glm::vec3 s = cam.WorldToScreen(world, kWidth, kHeight);
        return img.At(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    static float Luma(uint32_t p) {
        return 0.3f * static_cast<float>(R(p)) + 0.59f * static_cast<float>(G(p)) + 0.11f * static_cast<float>(B(p));
    }

    // A frame of a scene renderer made with `def` and filled by `fill`, drawn into a framebuffer of the
    // test's own.
    static CapturedImage DrawWith(const SceneRendererDef& def, const std::function<void(SceneRenderer&)>& fill,
                                  const CameraView& cam, const SceneLighting& lighting) {
        auto renderer = SceneRenderer::Create(def);
        EXPECT_TRUE(renderer) << (renderer ? "" : renderer.Error());
        if (!renderer) return {};
        GlFramebuffer fbo = MakeFramebuffer();
        GlRenderbuffer colour = MakeRenderbuffer(), depth = MakeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, colour.Id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, depth.Id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.Id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour.Id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth.Id());
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fill(*renderer.Value());
        renderer.Value()->Draw(cam, lighting, kWidth, kHeight, fbo.Id());
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.Id());
        CapturedImage img = ReadFramebuffer(kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return img;
    }

    Engine engine_;
};

TEST_F(SceneRenderTest, KnownSolidsShowTheirColoursWhereTheCameraProjectsThem) {
    TestStage stage = BuildTestStage(engine_.GetScene());
    CapturedImage img = DrawStage(stage);
    ASSERT_TRUE(renderer().SaveScreenshot(OutPath("scene_stage.png")));

    // Not blank: plenty of distinct colours.
    std::set<uint32_t> colours;
    for (int y = 0; y < img.height; y += 7)
        for (int x = 0; x < img.width; x += 7) colours.insert(img.At(x, y));
    EXPECT_GT(colours.size(), 300u);

    uint32_t defender = PixelAt(
        img, stage.camera, stage.defenderChest + glm::vec3(0.12f, 0.0f, -0.1f));  // its back: the arms hang in front
    EXPECT_GT(B(defender), R(defender) + 40) << std::hex << defender;
    uint32_t attacker = PixelAt(img, stage.camera, stage.attackerChest + glm::vec3(0.12f, 0.0f, 0.1f));
    EXPECT_GT(R(attacker), B(attacker) + 60) << std::hex << attacker;
    EXPECT_GT(R(attacker), G(attacker) + 60) << std::hex << attacker;
    uint32_t ball = PixelAt(img, stage.camera, stage.ball + glm::vec3(stage.ballDiameter * 0.5f, 0, 0));
    EXPECT_GT(R(ball), 150) << std::hex << ball;
    EXPECT_GT(G(ball), 100) << std::hex << ball;
    EXPECT_LT(B(ball), 90) << std::hex << ball;
    // Above the heads: the backdrop or the wall, neither red nor blue.
    uint32_t above = PixelAt(img, stage.camera, {0.0f, 2.6f, 0.75f});
    EXPECT_LT(std::abs(R(above) - B(above)), 90) << std::hex << above;
}

TEST_F(SceneRenderTest, TheBallCastsASoftShadowOnTheFloor) {
    TestStage stage = BuildTestStage(engine_.GetScene());
    SceneLighting lighting;
    lighting.keyDirection = glm::normalize(glm::vec3(-0.45f, 0.85f, -0.35f));
    CapturedImage img = DrawStage(stage, lighting);
    // Where the light's ray through the ball's centre meets the mat.
    glm::vec3 dir = lighting.keyDirection;
    glm::vec3 shadow = stage.ball - dir * (stage.ball.y / dir.y) + glm::vec3(0.0f, 0.011f, 0.0f);
    glm::vec3 lit = glm::vec3(shadow.x, 0.011f, shadow.z - 0.55f);  // the same mat, clear of every shadow
    float inShadow = Luma(PixelAt(img, stage.camera, shadow));
    float inLight = Luma(PixelAt(img, stage.camera, lit));
    EXPECT_LT(inShadow, inLight * 0.8f) << inShadow << " vs " << inLight;

    lighting.shadowStrength = 0.0f;
    CapturedImage flat = DrawStage(stage, lighting);
    EXPECT_NEAR(Luma(PixelAt(flat, stage.camera, shadow)), inLight, inLight * 0.12f);
}

TEST_F(SceneRenderTest, InactiveObjectsAreNotDrawn) {
    TestStage stage = BuildTestStage(engine_.GetScene());
    engine_.GetScene().Find("ball")->SetActive(false);
    CapturedImage img = DrawStage(stage);
    uint32_t where = PixelAt(img, stage.camera, stage.ball + glm::vec3(stage.ballDiameter * 0.5f, 0, 0));
    EXPECT_LT(B(where) + 60, 255);
    EXPECT_FALSE(R(where) > 150 && G(where) > 100 && B(where) < 90) << std::hex << where;
}

TEST_F(SceneRenderTest, SolidsReachingIntoTheViewAreDrawnWhateverTheirDetail) {
    // Culling and detail go by each solid's bounding sphere: a long bar whose centre is far off to the
    // left still covers the middle of the screen, and round solids near and far keep their colours.
    CameraView cam{.position = {0.0f, 1.0f, -4.0f}};
    renderer().Scenes().Clear();
    ShapeInstance bar;
    bar.model = glm::translate(glm::mat4(1.0f), glm::vec3(-3.0f, 1.0f, 0.0f)) *
                glm::scale(glm::mat4(1.0f), glm::vec3(6.5f, 0.4f, 0.2f));
    bar.colourShininess = {0.9f, 0.05f, 0.05f, 0.1f};
    renderer().Scenes().Add(ShapeKind::Box, bar, true);
    const std::pair<glm::vec3, float> balls[] = {{{0.0f, 1.45f, -2.0f}, 0.8f}, {{0.3f, 0.0f, 6.0f}, 0.15f}};
    for (auto [centre, diameter] : balls) {
        ShapeInstance ball;
        ball.model = glm::translate(glm::mat4(1.0f), centre) * glm::scale(glm::mat4(1.0f), glm::vec3(diameter));
        ball.colourShininess = {0.05f, 0.1f, 0.9f, 0.1f};
        renderer().Scenes().Add(ShapeKind::Sphere, ball, true);
    }
    renderer().BeginFrame(kWidth, kHeight);
    renderer().DrawCollected(cam, {});
    renderer().EndFrame(false);
    CapturedImage img = renderer().ReadFrame();
    renderer().Scenes().Clear();
    glm::vec3 mid = cam.WorldToScreen({0.0f, 1.0f, 0.0f}, kWidth, kHeight);
    uint32_t p = img.At(static_cast<int>(mid.x), static_cast<int>(mid.y));
    EXPECT_GT(R(p), G(p) + 60) << std::hex << p;
    for (auto [centre, diameter] : balls) {
        glm::vec3 s = cam.WorldToScreen(centre, kWidth, kHeight);
        uint32_t q = img.At(static_cast<int>(s.x), static_cast<int>(s.y));
        EXPECT_GT(B(q), R(q) + 60) << std::hex << q << " at diameter " << diameter;
    }
}

TEST_F(SceneRenderTest, BigMattSolidsLitPerVertexLookAsLitPerPixel) {
    SceneRendererDef perPixel = SceneRendererDef::Light();
    perPixel.plainStage = false;
    const SceneRendererDef perVertex = SceneRendererDef::Light();
    ASSERT_TRUE(perVertex.plainStage);

    // The whole test stage: its floor and wall go the per-vertex way.
    TestStage stage = BuildTestStage(engine_.GetScene());
    auto collect = [this](SceneRenderer& r) { r.Collect(engine_.GetScene()); };
    CapturedImage a = DrawWith(perPixel, collect, stage.camera, {});
    CapturedImage b = DrawWith(perVertex, collect, stage.camera, {});
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    ASSERT_FALSE(a.rgba.empty());
    long total = 0, far = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        int d = std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
        total += d;
        if (d > 8) ++far;
    }
    const double values = static_cast<double>(a.rgba.size());
    EXPECT_LT(static_cast<double>(total) / values, 0.5);
    EXPECT_LT(static_cast<double>(far) / values, 0.002) << far << " values differ by more than 8";

    // A ball over a bare matt slab: the slab, lit per vertex, still takes the ball's shadow per pixel,
    // on the ground and far below the light box, where the compare still finds the ball.
    const glm::vec3 centre{0.0f, 0.6f, 0.75f};
    SceneLighting lighting;
    const glm::vec3 dir = glm::normalize(lighting.keyDirection);
    for (float drop : {centre.y / dir.y, 11.0f}) {
        SCOPED_TRACE(drop);
        const glm::vec3 shadow = centre - dir * drop;
        auto slabAndBall = [&](SceneRenderer& r) {
            ShapeInstance slab;
            slab.model = glm::translate(glm::mat4(1.0f), shadow - glm::vec3(0.0f, 0.05f, 0.0f)) *
                         glm::scale(glm::mat4(1.0f), glm::vec3(5.0f, 0.1f, 5.0f));
            slab.colourShininess = {0.6f, 0.55f, 0.5f, 0.1f};
            r.Add(ShapeKind::Box, slab, false);
            ShapeInstance ball;
            ball.model = glm::translate(glm::mat4(1.0f), centre) * glm::scale(glm::mat4(1.0f), glm::vec3(0.4f));
            ball.colourShininess = {0.9f, 0.6f, 0.1f, 0.2f};
            r.Add(ShapeKind::Sphere, ball, true);
        };
        // Looking down at the shadow from 3 m above and 4 m before it.
        CameraView cam{.position = shadow + glm::vec3(0.0f, 3.0f, -4.0f), .rotation = Euler(36.87f, 0.0f, 0.0f)};
        CapturedImage img = DrawWith(perVertex, slabAndBall, cam, lighting);
        ASSERT_TRUE(WritePng(OutPath("scene_plain_slab_" + std::to_string(static_cast<int>(drop)) + ".png"), img));
        CapturedImage reference = DrawWith(perPixel, slabAndBall, cam, lighting);
        const glm::vec3 lit = shadow + glm::vec3(0.0f, 0.0f, 0.7f);
        float inShadow = Luma(PixelAt(img, cam, shadow));
        float inLight = Luma(PixelAt(img, cam, lit));
        EXPECT_LT(inShadow, inLight * 0.9f) << inShadow << " vs " << inLight;
        EXPECT_NEAR(inShadow, Luma(PixelAt(reference, cam, shadow)), 3.0f);
        EXPECT_NEAR(inLight, Luma(PixelAt(reference, cam, lit)), 3.0f);
    }
}

TEST_F(SceneRenderTest, BothDetailSettingsBuild) {
    // The test driver picks one setting itself; the other's shaders and targets must build as well.
    for (const SceneRendererDef& def : {SceneRendererDef{}, SceneRendererDef::Light()}) {
        auto scene = SceneRenderer::Create(def);
        EXPECT_TRUE(scene) << def.shadowTaps << " taps: " << (scene ? "" : scene.Error());
    }
}

TEST_F(SceneRenderTest, ScreenshotFileReadsBackAsTheFrame) {
    TestStage stage = BuildTestStage(engine_.GetScene());
    CapturedImage img = DrawStage(stage);
    std::string path = OutPath(ScreenshotFileName(12.5f));
    ASSERT_TRUE(renderer().SaveScreenshot(path));
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // PNG rows run top-down: its first row is the frame's top row.
    size_t top = 0;
    uint32_t fromPng =
        (uint32_t{png[top]} << 24) | (uint32_t{png[top + 1]} << 16) | (uint32_t{png[top + 2]} << 8) | png[top + 3];
    EXPECT_EQ(fromPng, img.At(0, kHeight - 1));
    stbi_image_free(png);
}

}  // namespace
}  // namespace engine
