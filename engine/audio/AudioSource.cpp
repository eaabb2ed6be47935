/*
 * Plays a clip by running a playhead on game time, with an OpenAL source following along when
 * there is a device. Update alone decides when a sound ends or wraps, so a silent run behaves the
 * same. The OpenAL source is created at the first audible Play, reused afterwards and released by
 * OnDestroy or the destructor.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include <AL/al.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Time.h"

namespace engine {

AudioSource::~AudioSource() { ReleaseVoice(); }

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip_ == clip) return;
    // OpenAL refuses to change the buffer of a playing source, so it is stopped first.
    Stop();
    // Let go of the old buffer so the old clip can free it.
    if (voice_) alSourcei(voice_, AL_BUFFER, 0);
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (voice_) alSourcef(voice_, AL_GAIN, volume_);
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = std::max(pitch, 0.01f);
    if (voice_) alSourcef(voice_, AL_PITCH, pitch_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (voice_) alSourcei(voice_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void AudioSource::Play() {
    Stop();
    if (!clip_) return;
    // Set before the device is asked, so silent plays are timed and counted too.
    playing_ = true;
    ++playCount_;
    unsigned buffer = clip_->DeviceBuffer();
    if (!buffer) return;  // silent backend: the playhead alone keeps time
    if (!voice_) {
        alGetError();
        alGenSources(1, &voice_);
        if (alGetError() != AL_NO_ERROR) {
            voice_ = 0;
            return;
        }
    }
    alSourcei(voice_, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(voice_, AL_GAIN, volume_);
    alSourcef(voice_, AL_PITCH, pitch_);
    alSourcei(voice_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    alSourcePlay(voice_);
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = 0.0f;
    if (voice_) alSourceStop(voice_);
}

void AudioSource::Update() {
    if (!playing_ || !clip_) return;
    time_ += Time::DeltaTime() * pitch_;
    float length = clip_->Length();
    if (time_ < length) return;
    if (loop_ && length > 0.0f) {
        // Keeps the overshoot: 2.3 s into a 2 s clip continues at 0.3 s. An empty clip never gets
        // here, as fmod by zero gives NaN.
        time_ = std::fmod(time_, length);
    } else {
        Stop();
    }
}

void AudioSource::OnDestroy() { ReleaseVoice(); }

void AudioSource::ReleaseVoice() {
    if (!voice_) return;
    // Without the real device the id means nothing, so it is merely forgotten.
    if (AudioDevice::IsReal()) {
        alSourceStop(voice_);
        alSourcei(voice_, AL_BUFFER, 0);
        alDeleteSources(1, &voice_);
    }
    voice_ = 0;
}

}  // namespace engine
