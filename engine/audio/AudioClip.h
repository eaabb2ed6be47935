#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

/// A sound held in memory: interleaved 16-bit samples at a sample rate. Shared by the sources that
/// play it (std::shared_ptr); its device buffer is made on first play and freed with the clip.
class AudioClip {
public:
    AudioClip(std::vector<int16_t> samples, int sampleRate, int channels = 1, std::string name = {});
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// Reads a RIFF/WAVE file (PCM, 8 or 16 bit, mono or stereo). Fails on a missing or bad file.
    static Result<std::shared_ptr<AudioClip>> LoadWav(const std::string& path);
    /// Parses WAVE bytes (what LoadWav reads from the file).
    static Result<std::shared_ptr<AudioClip>> FromWavBytes(const std::vector<uint8_t>& bytes, std::string name = {});

    /// Length in seconds at pitch 1.
    float Length() const;
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    /// Sample frames (one sample per channel each).
    size_t Frames() const { return channels_ > 0 ? samples_.size() / static_cast<size_t>(channels_) : 0; }
    const std::vector<int16_t>& Samples() const { return samples_; }
    const std::string& Name() const { return name_; }

    /// The device buffer id (made on first call), 0 on the null backend.
    unsigned DeviceBuffer() const;

private:
    std::vector<int16_t> samples_;
    int sampleRate_;
    int channels_;
    std::string name_;
    mutable unsigned buffer_ = 0;
};

}  // namespace engine
