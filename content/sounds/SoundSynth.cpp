#include "content/sounds/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "content/sounds/SoundClips.h"

namespace content {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRate = static_cast<float>(kSoundSampleRate);

// A small deterministic noise source, so regenerated files are byte-identical.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

private:
    std::uint32_t state_;
};

// A mono float buffer that sounds are mixed into.
struct Buffer {
    std::vector<float> data;
    explicit Buffer(float seconds) : data(static_cast<size_t>(seconds * kRate), 0.0f) {}

    // Adds `voice(t)` (t in seconds from `start`) for `length` seconds.
    void Mix(float start, float length, const std::function<float(float)>& voice) {
        const auto first = static_cast<size_t>(start * kRate);
        const auto count = static_cast<size_t>(length * kRate);
        for (size_t i = 0; i < count && first + i < data.size(); ++i)
            data[first + i] += voice(static_cast<float>(i) / kRate);
    }
};

float Decay(float t, float rate) { return std::exp(-t * rate); }
// A short attack so nothing starts with a click.
float Attack(float t, float time = 0.004f) { return std::min(1.0f, t / time); }

// A low body thud: a sine falling in pitch, with a noise knock on top.
void Thud(Buffer& b, float start, float pitch, float weight, std::uint32_t seed) {
    Noise noise(seed);
    float phase = 0.0f;
    b.Mix(start, 0.45f, [&](float t) {
        phase += 2.0f * kPi * pitch * (0.55f + 0.45f * Decay(t, 18.0f)) / kRate;
        return weight * Attack(t) * (0.8f * std::sin(phase) * Decay(t, 9.0f) + 0.35f * noise.Next() * Decay(t, 45.0f));
    });
}

// Air moving past: noise through a one-pole low-pass whose cut-off sweeps up and down.
void Whoosh(Buffer& b, float start, float length, float loudness, std::uint32_t seed) {
    Noise noise(seed);
    float low = 0.0f;
    b.Mix(start, length, [&](float t) {
        const float x = t / length;
        const float envelope = std::sin(kPi * x);
        const float cut = 0.03f + 0.25f * envelope;
        low += cut * (noise.Next() - low);
        return loudness * envelope * envelope * low * 3.0f;
    });
}

// A bell-like note: a sine with a soft octave partial.
void Chime(Buffer& b, float start, float frequency, float loudness, float decay = 6.0f) {
    b.Mix(start, 0.8f, [&](float t) {
        const float w = 2.0f * kPi * frequency * t;
        return loudness * Attack(t) * Decay(t, decay) * (std::sin(w) + 0.3f * std::sin(2.0f * w) * Decay(t, 10.0f));
    });
}

// A crowd: band-limited noise swelling and fading, with a slow flutter of many voices.
void Cheer(Buffer& b, float start, float length, float loudness, std::uint32_t seed) {
    Noise noise(seed);
    float low = 0.0f, lower = 0.0f;
    b.Mix(start, length, [&](float t) {
        const float x = t / length;
        const float envelope = std::min(1.0f, x * 5.0f) * std::min(1.0f, (1.0f - x) * 3.0f);
        low += 0.35f * (noise.Next() - low);
        lower += 0.05f * (low - lower);
        const float flutter = 0.75f + 0.25f * std::sin(2.0f * kPi * 7.0f * t) * std::sin(2.0f * kPi * 2.3f * t);
        return loudness * envelope * flutter * (low - lower) * 2.2f;
    });
}

std::vector<std::int16_t> Finish(const Buffer& b) {
    // Normalise to a comfortable peak, leaving headroom for several sounds at once.
    float peak = 0.0f;
    for (float v : b.data) peak = std::max(peak, std::abs(v));
    const float gain = peak > 0.0f ? 0.7f / peak : 0.0f;
    std::vector<std::int16_t> out;
    out.reserve(b.data.size());
    for (float v : b.data)
        out.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v * gain, -1.0f, 1.0f) * 32767.0f)));
    return out;
}

}  // namespace

std::vector<std::int16_t> SynthesizeSound(int id) {
    const auto seed = static_cast<std::uint32_t>(id + 100);
    switch (id) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: {  // a body falls: a thud and a softer bounce, each a bit different
            Buffer b(0.8f);
            const float pitch = 70.0f + 12.0f * static_cast<float>(id);
            Thud(b, 0.0f, pitch, 1.0f, seed);
            Thud(b, 0.16f + 0.02f * static_cast<float>(id), pitch * 1.2f, 0.45f, seed + 7);
            Whoosh(b, 0.0f, 0.15f, 0.3f, seed + 3);
            return Finish(b);
        }
        case 5: {  // a fast swing through the air
            Buffer b(0.45f);
            Whoosh(b, 0.0f, 0.42f, 1.0f, seed);
            return Finish(b);
        }
        case 6: {  // a wet slap: a short noise burst and a low knock
            Buffer b(0.35f);
            Noise noise(seed);
            float low = 0.0f;
            b.Mix(0.0f, 0.3f, [&](float t) {
                low += 0.2f * (noise.Next() - low);
                return Attack(t, 0.002f) * Decay(t, 22.0f) * low * 2.5f;
            });
            Thud(b, 0.0f, 120.0f, 0.5f, seed + 1);
            return Finish(b);
        }
        case 7: {  // a sharp hit
            Buffer b(0.5f);
            Thud(b, 0.0f, 150.0f, 0.9f, seed);
            Chime(b, 0.0f, 880.0f, 0.15f, 25.0f);
            return Finish(b);
        }
        case 8:
        case 9: {  // a heavy blow
            Buffer b(0.6f);
            Thud(b, 0.0f, id == 8 ? 55.0f : 65.0f, 1.0f, seed);
            Thud(b, 0.01f, id == 8 ? 110.0f : 95.0f, 0.5f, seed + 5);
            return Finish(b);
        }
        case 10: {  // the level starts: a rising arpeggio (C E G C)
            Buffer b(1.2f);
            const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
            for (int i = 0; i < 4; ++i) Chime(b, 0.11f * static_cast<float>(i), notes[i], 0.5f);
            return Finish(b);
        }
        case 11: {  // running: two soft footsteps, a seamless loop of 0.6 s
            Buffer b(0.6f);
            Thud(b, 0.0f, 90.0f, 0.6f, seed);
            Thud(b, 0.3f, 100.0f, 0.55f, seed + 1);
            return Finish(b);
        }
        case 12: {  // a coin: two quick high notes
            Buffer b(0.55f);
            Chime(b, 0.0f, 987.77f, 0.5f, 12.0f);
            Chime(b, 0.07f, 1318.5f, 0.6f, 7.0f);
            return Finish(b);
        }
        case 13: {  // the hero falls: a sliding low tone and a thud
            Buffer b(1.0f);
            float phase = 0.0f;
            b.Mix(0.0f, 0.8f, [&](float t) {
                phase += 2.0f * kPi * (330.0f - 200.0f * t) / kRate;
                return 0.4f * Attack(t, 0.02f) * Decay(t, 3.0f) * std::sin(phase);
            });
            Thud(b, 0.45f, 60.0f, 0.9f, seed);
            return Finish(b);
        }
        case 14: {  // the win: a cheering crowd under a major fanfare
            Buffer b(1.6f);
            Cheer(b, 0.0f, 1.6f, 1.0f, seed);
            const float notes[] = {523.25f, 659.25f, 783.99f};
            for (int i = 0; i < 3; ++i) Chime(b, 0.12f * static_cast<float>(i), notes[i], 0.25f, 4.0f);
            Chime(b, 0.36f, 1046.5f, 0.3f, 2.5f);
            return Finish(b);
        }
        case 15: {  // the loss: a falling minor line
            Buffer b(1.2f);
            const float notes[] = {392.0f, 311.13f, 261.63f};
            for (int i = 0; i < 3; ++i) Chime(b, 0.22f * static_cast<float>(i), notes[i], 0.5f, 4.0f);
            return Finish(b);
        }
        case kButtonClickId: {  // a short soft tick
            Buffer b(0.06f);
            b.Mix(0.0f, 0.05f, [](float t) {
                return Attack(t, 0.001f) * Decay(t, 120.0f) *
                       (std::sin(2.0f * kPi * 1800.0f * t) + 0.5f * std::sin(2.0f * kPi * 3100.0f * t));
            });
            return Finish(b);
        }
        default:
            return {};
    }
}

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(sampleRate));
    u32(static_cast<std::uint32_t>(sampleRate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace content
