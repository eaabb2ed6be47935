/*
 * Reads every shipped clip from disk, takes its WAV header apart by fixed offsets and checks
 * length, loudness and uniqueness. Each file must also equal, byte for byte, what the synthesiser
 * encodes for the same id.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>

#include "content/sounds/SoundClips.h"
#include "content/sounds/SoundSynth.h"

namespace {

// Little-endian read: bytes 10 27 00 00 (hex) give 10000. The top byte is made unsigned before the
// shift, since 0x80 or more shifted by 24 does not fit a signed int.
std::uint32_t U32(const std::vector<std::uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Checks a WAV file and returns its length in seconds (negative when it is not a 16-bit PCM WAV).
float CheckWav(const std::vector<std::uint8_t>& b, float& rms) {
    // The size test comes first because the reads below use fixed offsets up to byte 43.
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return -1.0f;
    if (std::string(b.begin() + 12, b.begin() + 16) != "fmt " || U16(b, 20) != 1 || U16(b, 34) != 16) return -1.0f;
    const std::uint16_t channels = U16(b, 22);
    const std::uint32_t rate = U32(b, 24);
    if (std::string(b.begin() + 36, b.begin() + 40) != "data") return -1.0f;
    const std::uint32_t bytes = U32(b, 40);
    // Zero channels or a zero rate would make the division at the end meaningless.
    if (44 + bytes > b.size() || channels == 0 || rate == 0) return -1.0f;
    double sum = 0.0;
    const size_t count = bytes / 2;
    for (size_t i = 0; i < count; ++i) {
        // The cast restores the sign, and the division scales to -1 up to just under 1: -16384
        // becomes -0.5.
        const double s = static_cast<std::int16_t>(U16(b, 44 + 2 * i)) / 32768.0;
        sum += s * s;
    }
    rms = count ? static_cast<float>(std::sqrt(sum / static_cast<double>(count))) : 0.0f;
    // The count covers all channels, so 22050 samples of mono at 44100 Hz last 0.5 s.
    return static_cast<float>(count) / static_cast<float>(channels * rate);
}

TEST(SoundClips, EveryClipIsAShortAudiblePcmWav) {
    std::set<std::vector<std::uint8_t>> distinct;
    for (int id = content::kButtonClickId; id < static_cast<int>(content::kSoundClips.size()); ++id) {
        SCOPED_TRACE(content::SoundClipPath(id));
        std::ifstream in(content::SoundClipPath(id), std::ios::binary);
        ASSERT_TRUE(in);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        float rms = 0.0f;
        const float seconds = CheckWav(bytes, rms);
        // A rejected file returns -1 and fails here.
        EXPECT_GT(seconds, 0.03f);
        EXPECT_LE(seconds, 2.0f);
        EXPECT_GT(rms, 0.02f);  // not silent
        distinct.insert(bytes);
        // The shipped file is what the synthesiser makes (regenerate with make_sounds after changing it).
        EXPECT_EQ(bytes, content::EncodeWav(content::SynthesizeSound(id)));
    }
    // The set drops identical files, so the size matches only if no two clips are equal. The extra
    // one is the button click, whose id lies below 0.
    EXPECT_EQ(distinct.size(), content::kSoundClips.size() + 1);
}

TEST(SoundClips, UnknownIdsSynthesiseNothing) {
    EXPECT_TRUE(content::SynthesizeSound(16).empty());
    EXPECT_TRUE(content::SynthesizeSound(-2).empty());
}

}  // namespace
