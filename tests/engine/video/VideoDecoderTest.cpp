/*
 * Opens small clips and reads them picture by picture. Open gives either a decoder or an error
 * text; Next fills the caller's VideoFrame and gives an error, true for a picture, or false at the
 * end of the clip. The good cases use small.mp4, ten pictures of 64 x 36 at 10 per second, and the
 * expected index, time and loop numbers follow from that. The parameterised suite makes or picks a
 * broken file by name and checks the reason given for refusing it.
 */
#include "engine/video/VideoDecoder.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/video/VideoFixtures.h"
#include "support/TempDir.h"

namespace engine {
namespace {

using videotest::Fixture;

TEST(VideoDecoder, OpensTheClipWithItsSizeAndRate) {
    auto d = VideoDecoder::Open(Fixture("small.mp4"));
    ASSERT_TRUE(d) << d.Error();
    EXPECT_EQ(d.Value()->Width(), 64);
    EXPECT_EQ(d.Value()->Height(), 36);
    EXPECT_NEAR(d.Value()->FrameRate(), 10.0, 1e-6);
}

TEST(VideoDecoder, DecodesAtTheSizeAskedForAsOpaqueRgba) {
    auto d = VideoDecoder::Open(Fixture("small.mp4"));
    ASSERT_TRUE(d) << d.Error();
    VideoFrame frame;
    auto got = d.Value()->Next(frame, 32, 18, false);
    ASSERT_TRUE(got) << got.Error();
    ASSERT_TRUE(got.Value());
    EXPECT_EQ(frame.width, 32);
    EXPECT_EQ(frame.height, 18);
    // Has to be an ASSERT: the loop below reads i + 3 and relies on the size being a multiple of
    // four.
    ASSERT_EQ(frame.rgba.size(), 32u * 18u * 4u);
    int lit = 0;
    for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
        EXPECT_EQ(frame.rgba[i + 3], 255);
        // A pixel counts as lit when its three colour channels add up to more than 60; over 144 of
        // the 576 must be.
        lit += frame.rgba[i] + frame.rgba[i + 1] + frame.rgba[i + 2] > 60 ? 1 : 0;
    }
    EXPECT_GT(lit, 32 * 18 / 4);  // a test pattern, not a black picture
}

TEST(VideoDecoder, LoopingWrapsTheFrameCountAndRestartsTheTime) {
    auto d = VideoDecoder::Open(Fixture("small.mp4"));
    ASSERT_TRUE(d) << d.Error();
    VideoFrame frame;
    std::vector<std::int64_t> indices;
    std::vector<double> times;
    std::vector<int> loops;
    for (int i = 0; i < 25; ++i) {
        auto got = d.Value()->Next(frame, 64, 36, true);
        ASSERT_TRUE(got) << got.Error();
        ASSERT_TRUE(got.Value());
        // The same frame is filled by each call, so its fields are copied out before the next one
        // overwrites them.
        indices.push_back(frame.index);
        times.push_back(frame.time);
        loops.push_back(frame.loop);
    }
    for (int i = 0; i < 25; ++i) {
        // Picture 23, for example, is index 3 at 0.3 s in loop 2.
        EXPECT_EQ(indices[i], i % 10) << "frame " << i;
        EXPECT_NEAR(times[i], (i % 10) * 0.1, 1e-3) << "frame " << i;
        EXPECT_EQ(loops[i], i / 10) << "frame " << i;
    }
}

TEST(VideoDecoder, WithoutLoopingTheEndIsReportedAndStays) {
    auto d = VideoDecoder::Open(Fixture("small.mp4"));
    ASSERT_TRUE(d) << d.Error();
    VideoFrame frame;
    int pictures = 0;
    for (int i = 0; i < 12; ++i) {
        auto got = d.Value()->Next(frame, 16, 16, false);
        ASSERT_TRUE(got) << got.Error();
        // The end is no error: the last two of the 12 calls succeed with false and leave index 9
        // in frame.
        pictures += got.Value() ? 1 : 0;
    }
    EXPECT_EQ(pictures, 10);
    EXPECT_EQ(frame.index, 9);
}

TEST(VideoDecoder, OutputSizeIsClampedToTheLimit) {
    VideoLimits limits;
    limits.maxOutputSide = 40;
    auto d = VideoDecoder::Open(Fixture("small.mp4"), limits);
    ASSERT_TRUE(d) << d.Error();
    VideoFrame frame;
    // Each side is clamped on its own, without keeping the proportions: 5000 becomes 40 and -3
    // becomes 1.
    auto got = d.Value()->Next(frame, 5000, -3, false);
    ASSERT_TRUE(got && got.Value());
    EXPECT_EQ(frame.width, 40);
    EXPECT_EQ(frame.height, 1);
}

// Files that must not play: each fails to open with a reason, and nothing crashes.
struct BrokenCase {
    // Selects the file in Make and also becomes part of the test's name, so it must be unique and
    // made of letters, digits and underscores.
    const char* name;
    const char* expected;  // a part of the error text
};

class BrokenVideo : public ::testing::TestWithParam<BrokenCase> {
protected:
    // Makes the case's file in a fresh folder and returns its path.
    std::string Make(const std::string& name) {
        const std::string small = Fixture("small.mp4");
        const std::string path = dir.Path() + "/" + name + ".mp4";
        if (name == "missing") return path;
        if (name == "empty") videotest::WriteText(path, "");
        if (name == "text") videotest::WriteText(path, "<html>404 Not Found</html>\n");
        if (name == "truncated") videotest::CopyPrefix(small, path, std::filesystem::file_size(small) / 2);
        if (name == "header_only") videotest::CopyPrefix(small, path, 40);
        if (name == "huge") return Fixture("huge.mp4");
        if (name == "audio_only") return Fixture("audio_only.mp4");
        // A name that matches nothing above also ends here with no file written, and then behaves
        // like missing.
        return path;
    }
    testsupport::TempDir dir;
};

TEST_P(BrokenVideo, FailsToOpenWithAReason) {
    auto d = VideoDecoder::Open(Make(GetParam().name));
    ASSERT_FALSE(d);
    EXPECT_NE(d.Error().find(GetParam().expected), std::string::npos) << d.Error();
}

// The last argument names each run after its case, as in
// Files/BrokenVideo.FailsToOpenWithAReason/huge.
INSTANTIATE_TEST_SUITE_P(Files, BrokenVideo,
                         ::testing::Values(BrokenCase{"missing", "cannot read the file"},
                                           BrokenCase{"empty", "the file is empty"},
                                           BrokenCase{"text", "not a readable container"},
                                           BrokenCase{"truncated", "video"}, BrokenCase{"header_only", "video"},
                                           BrokenCase{"huge", "over the limit of 4096 x 4096"},
                                           BrokenCase{"audio_only", "no video stream"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(VideoDecoder, AFileOverTheByteLimitIsRefusedBeforeReading) {
    VideoLimits limits;
    limits.maxFileBytes = 100;
    auto d = VideoDecoder::Open(Fixture("small.mp4"), limits);
    ASSERT_FALSE(d);
    // The message must quote the limit passed in, not a default one.
    EXPECT_NE(d.Error().find("over the limit of 100"), std::string::npos) << d.Error();
}

}  // namespace
}  // namespace engine
