/*
 * Turns WAVE bytes into a clip in memory and uploads the samples to OpenAL when a device buffer is
 * first asked for. LoadWav reads through the asset layer and passes the bytes to FromWavBytes. The
 * sources sharing a clip also share its one buffer.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>

#include "engine/assets/AssetFS.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/WavReader.h"

namespace engine {

// A rate of at least 1 keeps Length from dividing by zero; a channel count other than 2 is taken
// as mono.
AudioClip::AudioClip(std::vector<int16_t> samples, int sampleRate, int channels, std::string name)
    : samples_(std::move(samples)),
      sampleRate_(sampleRate > 0 ? sampleRate : 1),
      channels_(channels == 2 ? 2 : 1),
      name_(std::move(name)) {}

AudioClip::~AudioClip() {
    // Sources hold their clip, so no source still plays this buffer.
    if (buffer_ && AudioDevice::IsReal()) alDeleteBuffers(1, &buffer_);
}

Result<std::shared_ptr<AudioClip>> AudioClip::FromWavBytes(const std::vector<uint8_t>& bytes, std::string name) {
    detail::WavData wav;
    std::string error;
    if (!detail::ReadWav(bytes, wav, error)) return Result<std::shared_ptr<AudioClip>>::Fail(name + ": " + error);
    return std::make_shared<AudioClip>(std::move(wav.samples), wav.sampleRate, wav.channels, std::move(name));
}

Result<std::shared_ptr<AudioClip>> AudioClip::LoadWav(const std::string& path) {
    auto file = assets::ReadFile(path);
    if (!file) return Result<std::shared_ptr<AudioClip>>::Fail(file.Error());
    const std::string& text = file.Value();
    return FromWavBytes(std::vector<uint8_t>(text.begin(), text.end()), path);
}

// 44100 stereo samples at 22050 Hz are 22050 frames, so 1 second.
float AudioClip::Length() const { return static_cast<float>(Frames()) / static_cast<float>(sampleRate_); }

unsigned AudioClip::DeviceBuffer() const {
    if (buffer_ || !AudioDevice::EnsureOpen()) return buffer_;
    // Clears an older error, so the next check speaks for alGenBuffers alone.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(id, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples_.data(),
                 static_cast<ALsizei>(samples_.size() * sizeof(int16_t)), sampleRate_);
    if (alGetError() != AL_NO_ERROR) {
        // buffer_ stays 0 after a failure, so the next call tries the upload again.
        alDeleteBuffers(1, &id);
        return 0;
    }
    buffer_ = id;
    return buffer_;
}

}  // namespace engine
