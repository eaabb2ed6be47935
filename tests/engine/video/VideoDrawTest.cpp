// A playing video drawn in an interface image by the canvas drawer: its picture (tinted by the image's
// colour, white here) on screen instead of the plain image, uploaded again as the clip moves on, and
// gone once the player stops.
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/GlFixture.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/UiCanvasDrawer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/video/VideoFixtures.h"
#include "engine/video/VideoPlayer.h"
#include "support/FreshContext.h"

namespace engine {
namespace {

class VideoDrawTest : public GlTest {
protected:
    VideoDrawTest() {
        Screen::SetSize(kWidth, kHeight);
        GameObject* canvas = engine.GetScene().CreateGameObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<CanvasScaler>();
        canvas->AddComponent<Canvas>();
        GameObject* view = engine.GetScene().CreateGameObject("Video", &canvas->transform());
        view->AddComponent<RectTransform>()->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {640.0f, 360.0f});
        view->AddComponent<Image>()->color = {1.0f, 1.0f, 1.0f, 1.0f};  // white: the picture untinted
        player = view->AddComponent<VideoPlayer>();
        player->url = videotest::Fixture("small.mp4");
        player->isLooping = true;
    }
    // One frame of the game and of the interface; the colours seen inside the view's box.
    std::set<uint32_t> DrawFrame() {
        engine.Frame(1.0f / 60.0f);
        renderer().BeginFrame(kWidth, kHeight);
        UiLayer& ui = renderer().Ui();
        ui.Begin(kWidth, kHeight, UiLayer::ScaleFor({kWidth, kHeight}));
        drawer.Draw(engine.GetScene(), ui, 0.0f);
        ui.End();
        renderer().EndFrame(false);
        CapturedImage img = renderer().ReadFrame();
        last = img;
        std::set<uint32_t> colours;
        for (int y = kHeight / 2 - 80; y < kHeight / 2 + 80; y += 4) {
            for (int x = kWidth / 2 - 150; x < kWidth / 2 + 150; x += 4) colours.insert(img.At(x, y));
        }
        return colours;
    }

    testsupport::FreshContext fresh;
    Engine engine;
    UiCanvasDrawer drawer;
    VideoPlayer* player = nullptr;
    CapturedImage last;
};

TEST_F(VideoDrawTest, ThePlayingPictureShowsInTheImageAtItsPixelSize) {
    ASSERT_TRUE(player->Play());
    std::set<uint32_t> colours = DrawFrame();
    EXPECT_GT(colours.size(), 20u);  // a test pattern, not one plain colour
    // From the next picture on, decoded at the image's pixel size (640 x 360 canvas units).
    for (int i = 0; i < 8; ++i) DrawFrame();
    EXPECT_EQ(player->lastFrame().width, 320);
    EXPECT_EQ(player->lastFrame().height, 180);
    (void)WritePng(OutPath("video_in_image.png"), last);
}

TEST_F(VideoDrawTest, TheTextureFollowsTheClipAndTheImageComesBackWhenStopped) {
    ASSERT_TRUE(player->Play());
    const std::size_t first = DrawFrame().size();
    const std::uint64_t serial = player->frameSerial();
    CapturedImage before = last;
    for (int i = 0; i < 12; ++i) DrawFrame();  // 0.2 s: two pictures on
    EXPECT_GE(player->frameSerial(), serial + 2);
    int changed = 0;
    for (int y = kHeight / 2 - 80; y < kHeight / 2 + 80; y += 4) {
        for (int x = kWidth / 2 - 150; x < kWidth / 2 + 150; x += 4) changed += before.At(x, y) != last.At(x, y);
    }
    EXPECT_GT(changed, 10);  // the moving parts of the pattern moved on screen
    EXPECT_GT(first, 20u);
    player->Stop();
    std::set<uint32_t> colours = DrawFrame();
    EXPECT_LE(colours.size(), 2u);  // the image's own plain white
    const uint32_t centre = last.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(R(centre) + G(centre) + B(centre), 3 * 245);
}

}  // namespace
}  // namespace engine
