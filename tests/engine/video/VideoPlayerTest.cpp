/*
 * Runs a VideoPlayer inside a small engine and checks which picture it holds as game time passes.
 * Play opens the file and has the first picture ready; after that engine.Frame moves the clock on
 * and FetchFrame decodes up to it, so both are needed for the picture to change. Stop drops the
 * picture. Frames are 1/60 s long, so one picture of the 10 per second clip lasts about six of
 * them.
 */
#include "engine/video/VideoPlayer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/video/VideoFixtures.h"
#include "support/FreshContext.h"
#include "support/TempDir.h"

namespace engine {
namespace {

class VideoPlayerTest : public ::testing::Test {
protected:
    VideoPlayerTest() {
        SetLogToStderr(false);
        sink = AddLogSink([this](std::string_view t) { logs.emplace_back(t); });
        player = engine.GetScene().CreateGameObject("Video")->AddComponent<VideoPlayer>();
    }
    // The sink writes into logs through this, so it has to go first; the destructor body runs
    // before any member is destroyed.
    ~VideoPlayerTest() override { RemoveLogSink(sink); }

    // Declared first so that it is destroyed last, after the engine that runs in it.
    testsupport::FreshContext fresh;
    testsupport::TempDir dir;
    Engine engine;
    VideoPlayer* player = nullptr;
    std::vector<std::string> logs;
    int sink = 0;
};

TEST_F(VideoPlayerTest, PlayShowsTheFirstPictureAtOnce) {
    player->url = videotest::Fixture("small.mp4");
    ASSERT_TRUE(player->Play());
    EXPECT_TRUE(player->isPlaying());
    const VideoFrame* frame = player->FetchFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->index, 0);
    EXPECT_EQ(frame->width, 64);
}

TEST_F(VideoPlayerTest, LoopsOnGameTimeAtTheViewsSize) {
    player->url = videotest::Fixture("small.mp4");
    player->isLooping = true;
    player->SetOutputSize(48, 27);
    ASSERT_TRUE(player->Play());
    std::vector<std::int64_t> seen;
    for (int i = 0; i < 150; ++i) {  // 2.5 s of 60 fps frames over a 1 s clip
        engine.Frame(1.0f / 60.0f);
        const VideoFrame* frame = player->FetchFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->width, 48);
        // The same picture is fetched for several frames in a row; only a change is recorded.
        if (seen.empty() || seen.back() != frame->index) seen.push_back(frame->index);
    }
    // Every frame in order, then the count wraps to 0 and runs again.
    std::vector<std::int64_t> expected;
    for (int i = 0; i < 25; ++i) expected.push_back(i % 10);
    // After 2.5 s the clock stands right at a picture boundary and rounding decides the side, so
    // only the first 24 pictures are compared.
    ASSERT_GE(seen.size(), 24u);
    seen.resize(24);
    expected.resize(24);
    EXPECT_EQ(seen, expected);
    EXPECT_GE(player->lastFrame().loop, 2);
    EXPECT_LT(player->time(), 1.0);  // the clock restarts with each pass
}

TEST_F(VideoPlayerTest, NothingIsDecodedWhileNobodyFetches) {
    player->url = videotest::Fixture("small.mp4");
    player->isLooping = true;
    ASSERT_TRUE(player->Play());
    const std::uint64_t serial = player->frameSerial();
    // 2 s is twice the clip's length, yet without a fetch neither the picture nor the serial may
    // move.
    for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(player->lastFrame().index, 0);
    EXPECT_EQ(player->frameSerial(), serial);
}

TEST_F(VideoPlayerTest, AFileThatDoesNotDecodeIsLoggedReportedAndNotPlayed) {
    const std::string path = dir.File("broken.mp4");
    videotest::WriteText(path, "not a video at all");
    std::vector<std::string> errors;
    // Set before Play, because the error is reported during that call.
    player->errorReceived = [&errors](const std::string& e) { errors.push_back(e); };
    player->url = path;
    EXPECT_FALSE(player->Play());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(player->FetchFrame(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos);
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().rfind("video: ", 0), 0u) << logs.back();
}

TEST_F(VideoPlayerTest, StopForgetsThePictureAndPlayStartsOver) {
    player->url = videotest::Fixture("small.mp4");
    player->isLooping = true;
    ASSERT_TRUE(player->Play());
    // 0.5 s of fetched frames takes the clip well past its first picture, so index 0 after Stop
    // and Play shows a real restart.
    for (int i = 0; i < 30; ++i) {
        engine.Frame(1.0f / 60.0f);
        (void)player->FetchFrame();
    }
    EXPECT_GT(player->lastFrame().index, 0);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->FetchFrame(), nullptr);
    ASSERT_TRUE(player->Play());
    EXPECT_EQ(player->FetchFrame()->index, 0);
}

}  // namespace
}  // namespace engine
