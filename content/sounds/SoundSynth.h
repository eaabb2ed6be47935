#pragma once

#include <cstdint>
#include <vector>

namespace content {

/// Sample rate of the synthesised clips, Hz (mono, 16-bit).
inline constexpr int kSoundSampleRate = 22050;

/// The samples of sound `id` (0 to 15, or kButtonClickId): thuds, whooshes, chimes and a cheer made
/// from sines, noise and envelopes; the same numbers on every run. Empty for an unknown id.
std::vector<std::int16_t> SynthesizeSound(int id);

/// A RIFF/WAVE file (PCM, mono, 16-bit) of the samples.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate = kSoundSampleRate);

}  // namespace content
