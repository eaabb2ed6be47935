#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace engine {

class AudioClip;

/// Plays one clip on its object: volume (gain 0..1), pitch (playback speed), looping. The playhead
/// advances with game time, so playing and stopping follow the frame loop on every backend; a real
/// device plays along.
class AudioSource final : public Component {
public:
    ~AudioSource() override;

    /// The clip to play (shared with its other sources); takes effect at the next Play.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
    /// Gain, clamped to 0..1; applies at once to a playing sound.
    void SetVolume(float volume);
    float Volume() const { return volume_; }
    /// Playback speed (1 normal), at least 0.01.
    void SetPitch(float pitch);
    float Pitch() const { return pitch_; }
    void SetLoop(bool loop);
    bool Loop() const { return loop_; }

    /// Starts the clip from its beginning (restarts a playing one). No clip: nothing plays.
    void Play();
    /// Stops and rewinds.
    void Stop();
    /// Playing: started and not past the clip's end (a loop plays until stopped).
    bool IsPlaying() const { return playing_; }
    /// Seconds into the clip.
    float Time() const { return time_; }
    /// Times Play started the clip (tests and diagnostics).
    int PlayCount() const { return playCount_; }

    void Update() override;
    void OnDestroy() override;

private:
    void ReleaseVoice();

    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playing_ = false;
    float time_ = 0.0f;
    int playCount_ = 0;
    unsigned voice_ = 0;  ///< OpenAL source id, 0 without a device
};

}  // namespace engine
