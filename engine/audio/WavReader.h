#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::detail {

/// The PCM content of a WAVE file, as 16-bit interleaved samples.
struct WavData {
    std::vector<int16_t> samples;
    int sampleRate = 0;
    int channels = 0;
};

/// Parses RIFF/WAVE bytes (PCM, 8 or 16 bit, 1 or 2 channels). False with `error` set on anything else;
/// never reads past the end of `bytes`.
bool ReadWav(const std::vector<uint8_t>& bytes, WavData& out, std::string& error);

}  // namespace engine::detail
