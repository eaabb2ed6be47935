/*
 * Parses a RIFF/WAVE byte buffer into interleaved 16-bit samples. One pass over the chunks notes
 * the format fields and where the sample data lies, in whichever order they come; the checks and
 * the conversion follow.
 */
#include "engine/audio/WavReader.h"

#include <cstring>

namespace engine::detail {
namespace {

// Little-endian: bytes 44 AC 00 00 (hex) give 44100. The top byte is cast first because shifting
// it as an int could reach the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool ReadWav(const std::vector<uint8_t>& bytes, WavData& out, std::string& error) {
    const size_t n = bytes.size();
    const uint8_t* b = bytes.data();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Walk the chunks; each is a 4-byte id, a 4-byte size and the body padded to an even length.
    for (size_t at = 12; at + 8 <= n;) {
        const uint8_t* id = b + at;
        size_t size = U32(b + at + 4);
        size_t body = at + 8;
        // Cannot wrap below zero, since the loop condition guarantees body <= n.
        size_t avail = n - body;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) {
                error = "short fmt chunk";
                return false;
            }
            format = U16(b + body);
            channels = U16(b + body + 2);
            rate = static_cast<int>(U32(b + body + 4));
            bits = U16(b + body + 14);
        } else if (std::memcmp(id, "data", 4) == 0) {
            data = b + body;
            dataSize = size < avail ? size : avail;  // a truncated file keeps what it has
        }
        if (size > avail) break;
        // A chunk of 5 bytes has one padding byte, so the next header starts 8 + 5 + 1 = 14 bytes
        // on.
        at = body + size + (size & 1);
    }
    // Without a fmt chunk the format is still 0 and fails here.
    if (format != 1) {
        error = "not PCM (format " + std::to_string(format) + ")";
        return false;
    }
    if ((channels != 1 && channels != 2) || rate <= 0 || (bits != 8 && bits != 16)) {
        error = "unsupported PCM layout";
        return false;
    }
    if (!data) {
        error = "no data chunk";
        return false;
    }
    // `out` is touched only once all checks have passed.
    out.channels = channels;
    out.sampleRate = rate;
    out.samples.clear();
    if (bits == 16) {
        size_t count = dataSize / 2;
        // Drops an incomplete last frame: 10 bytes of 16-bit stereo are 5 samples, of which 4 are
        // kept.
        count -= count % static_cast<size_t>(channels);
        out.samples.resize(count);
        for (size_t i = 0; i < count; ++i) out.samples[i] = static_cast<int16_t>(U16(data + 2 * i));
    } else {
        // One byte per sample here; widening maps 0 to -32768, 128 to 0 and 255 to 32512, all
        // within int16_t.
        size_t count = dataSize - dataSize % static_cast<size_t>(channels);
        out.samples.resize(count);
        // 8-bit PCM is unsigned around 128.
        for (size_t i = 0; i < count; ++i) out.samples[i] = static_cast<int16_t>((data[i] - 128) * 256);
    }
    return true;
}

}  // namespace engine::detail
