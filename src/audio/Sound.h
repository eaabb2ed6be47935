#pragma once

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

/// The hub's sound-effect player (on its child "Sound"): short effects from a clip table, each on an
/// audio source of its own that removes itself at the clip's end; keyed loops that fade out on
/// request; a master switch, off on every creation, that silences everything.
class Sound : public engine::Component {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    /// Where SetSoudnState records the switch (1 or 0); never read back.
    static constexpr const char* kSoundLastOpenKey = "SoundLastOpen";
    /// Seconds a keyed sound takes to fade out.
    static constexpr float kFadeSeconds = 0.25f;
    /// The "id" that the "sound" event gives the button click (BtnSource), which has no table entry.
    static constexpr int kButtonSoundId = -1;
    /// The "id" of a played clip that is not in the table.
    static constexpr int kOtherSoundId = -2;

    /// A ready source with the button click, set up with the object (may be empty).
    engine::Ref<engine::AudioSource> BtnSource;
    /// The clip table: a sound id is an index (16 entries in the game).
    std::vector<Clip> gameClip;
    /// The keyed sounds now playing.
    std::map<std::string, engine::Ref<engine::AudioSource>> soundInPlay;
    /// The master switch; off whenever the player is created.
    bool soundSwitch = false;

    void Awake() override;

    /// The master switch.
    bool getSoundState() const;
    /// Records 1 or 0 under "SoundLastOpen" and sets the switch.
    void SetSoudnState(bool isOPen);
    /// Sets the switch as "SoundLastOpen" last recorded it (on when nothing is stored: a fresh install
    /// hears the game); writes nothing. The hub calls it once the player exists.
    void RestoreSoundState();
    /// The clip of `soundID`, or nullptr when it is negative or not below the table's length.
    Clip getSoundClip(int soundID) const;

    /// Plays `source` if the switch is on (reported with the click's id when it is BtnSource).
    void PlaySound(engine::AudioSource* source);
    /// If the switch is on, plays clip `soundID` once at pitch 1 without a key (unknown ids: nothing).
    void PlaySound(int soundID, float volume);
    /// The general play: a new source on this object with the clip, loop flag, pitch `speed` and volume.
    /// A non-empty `soundKey` that is playing already makes the call do nothing. Every sound that starts
    /// is reported as an event "sound" with its "id" (the table index; kOtherSoundId for a clip not in it).
    void PlaySound(const Clip& clip, bool needLoop, float speed, const std::string& soundKey, float volume);
    /// Fades the keyed sound out over 0.25 s and removes it; the key is free again at once.
    void ToStopAudio(const std::string& soundKey);
    /// Removes every keyed sound at once, without a fade.
    void StopAllLoop();

    void EnemyDeath();
    void ThrowSpear();
    void BloodSplater();
    void SpearHit();
    void HammerHit();
    void LevelOneStart();
    /// Loops the running sound under `runID` (once per key).
    void RoleKeepRun(const std::string& runID);
    /// Fades out the running sound under `runID`.
    void StopKeepRun(const std::string& runID);
    void GetCoin();
    void HeroDeath();
    void GameWin();
    void GameLose();
    /// The button click (BtnSource).
    void Sound_Btn();

private:
    /// Whether `soundKey` names a sound whose source is still alive.
    bool KeyPlaying(const std::string& soundKey) const;
    /// The table index of `clip`, or kOtherSoundId.
    int IdOf(const Clip& clip) const;

    std::minstd_rand random_{20240601u};
};
