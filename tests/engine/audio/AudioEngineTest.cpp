/*
 * Tests the reading of WAV data and the playback clock of AudioSource, without a sound card. The
 * clip tests feed hand-made bytes from the Wav helper to the parser and then load the game's own
 * sound files. The AudioSourceTest fixture selects the null backend and moves time by hand in
 * frames of 0.01 s, so a test knows how far a clip has played.
 */
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "AudioTestClips.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/FreshContext.h"

namespace {

using audiotest::Clip;
using audiotest::Wav;

TEST(AudioClipTest, ReadsPcmLayouts) {
    struct Case {
        int bits, channels, rate;
        std::vector<uint8_t> data;
        size_t frames;
        int16_t first;
    };
    // Samples are little-endian: 0x34, 0x12 reads as 0x1234. A frame holds one sample per channel,
    // so 8 bytes of 16-bit stereo make 2 frames. 8-bit samples are unsigned with their middle at
    // 128, which becomes 0.
    const Case cases[] = {
        {16, 1, 8000, {0x34, 0x12, 0xff, 0xff}, 2, 0x1234},
        {16, 2, 8000, {1, 0, 2, 0, 3, 0, 4, 0}, 2, 1},
        {8, 1, 4000, {128, 255, 0}, 3, 0},
        {16, 1, 8000, {1, 0, 2}, 1, 1},  // a stray odd byte is dropped
    };
    for (const Case& c : cases) {
        auto clip = engine::AudioClip::FromWavBytes(Wav(c.bits, c.channels, c.rate, c.data), "case");
        ASSERT_TRUE(clip) << clip.Error();
        EXPECT_EQ(clip.Value()->Frames(), c.frames);
        EXPECT_EQ(clip.Value()->Channels(), c.channels);
        EXPECT_EQ(clip.Value()->Samples().front(), c.first);
        EXPECT_FLOAT_EQ(clip.Value()->Length(), static_cast<float>(c.frames) / static_cast<float>(c.rate));
    }
}

TEST(AudioClipTest, RefusesWhatIsNotPcmWave) {
    std::vector<uint8_t> good = Wav(16, 1, 8000, {0, 0, 0, 0});
    // 30 bytes end inside the format chunk, which runs to byte 36 of the 44-byte header.
    std::vector<uint8_t> truncatedHeader(good.begin(), good.begin() + 30);
    std::vector<uint8_t> notRiff = good;
    notRiff[0] = 'X';
    // The last three are well-formed files of a kind the parser must refuse: format tag 3 instead
    // of 1, 24 bits per sample, and six channels.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        notRiff,
        truncatedHeader,
        Wav(16, 1, 8000, {0, 0}, 3),
        Wav(24, 1, 8000, {0, 0, 0}),
        Wav(16, 6, 8000, {0, 0}),
    };
    for (const auto& bytes : bad) EXPECT_FALSE(engine::AudioClip::FromWavBytes(bytes)) << bytes.size();
    EXPECT_FALSE(engine::AudioClip::LoadWav("/nonexistent/clip.wav"));
}

TEST(AudioClipTest, LoadsTheGameSounds) {
    const char* root = std::getenv("CP_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    int count = 0;
    for (auto& entry : std::filesystem::directory_iterator(std::filesystem::path(root) / "assets/sounds")) {
        if (entry.path().extension() != ".wav") continue;
        auto clip = engine::AudioClip::LoadWav(entry.path().string());
        ASSERT_TRUE(clip) << clip.Error();
        EXPECT_GT(clip.Value()->Length(), 0.01f) << entry.path();
        ++count;
    }
    // An exact count, so adding or removing a .wav file in that folder means changing it here.
    EXPECT_EQ(count, 17) << "sixteen effects and the button click";
}

class AudioSourceTest : public ::testing::Test {
protected:
    testsupport::FreshContext fresh;  // first: everything below runs in it

    // The body runs after engine and source have been built, but before a test gives the source a
    // clip to play.
    AudioSourceTest() { engine::AudioDevice::UseNull(); }
    void Run(float seconds) {
        // Rounded, since a cast alone would drop a frame whenever the product falls just under a
        // whole number.
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 100.0f)); i < n; ++i) engine.Frame(0.01f);
    }
    engine::Engine engine;
    engine::AudioSource* source = engine.GetScene().CreateGameObject("speaker")->AddComponent<engine::AudioSource>();
};

TEST_F(AudioSourceTest, NullBackendKeepsTime) {
    EXPECT_FALSE(engine::AudioDevice::EnsureOpen());
    EXPECT_FALSE(engine::AudioDevice::IsReal());
    source->Play();
    EXPECT_FALSE(source->IsPlaying()) << "nothing to play without a clip";
    source->SetClip(Clip(0.3f));
    source->SetVolume(0.5f);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->Clip()->DeviceBuffer(), 0u);
    Run(0.2f);
    EXPECT_TRUE(source->IsPlaying());
    // 0.2 s and 0.15 s make 0.35 s, past the end of the 0.3 s clip.
    Run(0.15f);
    EXPECT_FALSE(source->IsPlaying()) << "a one-shot stops at its end";
}

TEST_F(AudioSourceTest, LoopsUntilStoppedAndPitchSpeedsUp) {
    source->SetClip(Clip(0.1f));
    source->SetLoop(true);
    source->Play();
    Run(1.0f);
    EXPECT_TRUE(source->IsPlaying());
    // After ten lengths of the clip the time must have wrapped, not grown to 1 s.
    EXPECT_LT(source->Time(), 0.1f);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());

    source->SetLoop(false);
    source->SetPitch(2.0f);
    source->Play();
    // At pitch 2 these 0.06 s cover 0.12 s of a 0.1 s clip; at normal speed it would still be
    // playing.
    Run(0.06f);
    EXPECT_FALSE(source->IsPlaying()) << "twice the speed, half the time";
}

TEST_F(AudioSourceTest, ClampsGainAndPitch) {
    source->SetVolume(3.0f);
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    source->SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(source->Volume(), 0.0f);
    // At pitch zero a clip would never reach its end, so the setter has to keep a positive value.
    source->SetPitch(0.0f);
    EXPECT_GT(source->Pitch(), 0.0f);
}

}  // namespace
