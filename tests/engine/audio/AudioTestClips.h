/*
 * Makes audio data in memory for the tests, so they need no sound files: Clip gives a ready silent
 * clip, and Wav gives file bytes for the parser.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace audiotest {

/// A silent clip of `seconds` at 1000 Hz (whole milliseconds keep lengths exact).
inline std::shared_ptr<engine::AudioClip> Clip(float seconds, std::string name = {}) {
    // Adding 0.5 makes the cast round to the nearest sample, so 0.3 s gives 300. The vector starts
    // as zeros, which is silence.
    return std::make_shared<engine::AudioClip>(std::vector<int16_t>(static_cast<size_t>(seconds * 1000.0f + 0.5f)),
                                               1000, 1, std::move(name));
}

/// RIFF/WAVE bytes: PCM `bits` per sample, `channels`, `dataBytes` bytes of sample data.
inline std::vector<uint8_t> Wav(int bits, int channels, int rate, const std::vector<uint8_t>& data, int format = 1) {
    // The arguments are not checked, so tests can also make layouts the parser must refuse.
    std::vector<uint8_t> b;
    auto put = [&b](const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
    };
    // Splits the value low byte first, as RIFF wants, whatever the byte order of the machine.
    auto u32 = [&](uint32_t v) {
        uint8_t x[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        put(x, 4);
    };
    auto u16 = [&](uint16_t v) {
        uint8_t x[2] = {uint8_t(v), uint8_t(v >> 8)};
        put(x, 2);
    };
    put("RIFF", 4);
    // Counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for the
    // data chunk's header, then the samples.
    u32(static_cast<uint32_t>(36 + data.size()));
    put("WAVE", 4);
    put("fmt ", 4);
    u32(16);
    u16(static_cast<uint16_t>(format));
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second: 8000 Hz, 2 channels and 16 bits give 32000. The next field is the size of
    // one frame, here 4.
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    put("data", 4);
    u32(static_cast<uint32_t>(data.size()));
    put(data.data(), data.size());
    return b;
}

}  // namespace audiotest
