/*
 * Starts effects and keyed loops, checking one switch before each start. The numbered and named
 * calls look up a clip and end in the general PlaySound, which adds a new source to this object,
 * while the button click replays its own ready source. soundInPlay ties a key to the source that
 * holds it; the start, the end-of-clip routine, the fade and StopAllLoop all work on it. A fade
 * frees the key first and then lets an ActionNumChange ramp count up while the volume goes down.
 */
#include "audio/Sound.h"

#include "audio/ActionNumChange.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Events.h"
#include "engine/platform/Prefs.h"

namespace {

// What a headless run (or a test) hears: the sounds that actually start.
void ReportPlayed(int id) { engine::Events::Emit("sound", {{"id", id}}); }

// Removes a one-shot source at its clip's end; frees its key only if the key still names it (a fade
// may have freed the key and a new sound taken it meanwhile).
engine::Routine RemoveAtEnd(Sound* player, engine::Ref<engine::AudioSource> source, std::string soundKey,
                            float seconds) {
    co_await engine::WaitSeconds{seconds};
    if (!soundKey.empty()) {
        auto it = player->soundInPlay.find(soundKey);
        // An entry whose reference has gone empty is erased too, so a dead sound does not linger
        // under its key.
        if (it != player->soundInPlay.end() && (it->second == source || !it->second)) player->soundInPlay.erase(it);
    }
    // A fade or StopAllLoop may have destroyed the source during the wait, so it is looked up
    // again here instead of being kept as a raw pointer.
    if (engine::AudioSource* s = source.Get(); s && !s->IsDestroyPending()) player->gameObject().scene().Destroy(s);
}

}  // namespace

// RestoreSoundState has to run after this step, or the restored value is overwritten with off.
void Sound::Awake() { soundSwitch = false; }

bool Sound::getSoundState() const { return soundSwitch; }

void Sound::SetSoudnState(bool isOPen) {
    engine::Prefs::SetInt(kSoundLastOpenKey, isOPen ? 1 : 0);
    soundSwitch = isOPen;
}

void Sound::RestoreSoundState() { soundSwitch = engine::Prefs::GetInt(kSoundLastOpenKey, 1) != 0; }

// Compares pointers, not sound data: a file loaded twice counts as two clips, and a clip entered
// twice reports its lower index.
int Sound::IdOf(const Clip& clip) const {
    for (size_t i = 0; i < gameClip.size(); ++i) {
        if (gameClip[i] == clip) return static_cast<int>(i);
    }
    return kOtherSoundId;
}

Sound::Clip Sound::getSoundClip(int soundID) const {
    if (soundID < 0 || static_cast<size_t>(soundID) >= gameClip.size()) return nullptr;
    return gameClip[static_cast<size_t>(soundID)];
}

bool Sound::KeyPlaying(const std::string& soundKey) const {
    auto it = soundInPlay.find(soundKey);
    // A source already marked for destruction counts as finished, so its key can be taken again
    // without waiting for the removal.
    return it != soundInPlay.end() && it->second && !it->second->IsDestroyPending();
}

void Sound::PlaySound(engine::AudioSource* source) {
    if (!soundSwitch || !source) return;
    source->Play();
    ReportPlayed(source == BtnSource.Get() ? kButtonSoundId : IdOf(source->Clip()));
}

void Sound::PlaySound(int soundID, float volume) {
    if (!soundSwitch) return;
    Clip clip = getSoundClip(soundID);
    if (!clip) {
        // An id past the table would read out of bounds: refuse it.
        engine::Log("Sound: no clip " + std::to_string(soundID));
        return;
    }
    // With an empty key nothing blocks a repeat, so the same effect can overlap itself, each play
    // on its own source.
    PlaySound(clip, false, 1.0f, "", volume);
}

void Sound::PlaySound(const Clip& clip, bool needLoop, float speed, const std::string& soundKey, float volume) {
    if (!soundSwitch || !clip) return;
    if (!soundKey.empty() && KeyPlaying(soundKey)) return;
    engine::AudioSource* source = gameObject().AddComponent<engine::AudioSource>();
    source->SetClip(clip);
    source->SetVolume(volume);
    source->SetPitch(speed);
    source->SetLoop(needLoop);
    source->Play();
    ReportPlayed(IdOf(clip));
    // A loop has no end to wait for, so it gets no removal routine; a keyed one leaves through
    // ToStopAudio or StopAllLoop.
    if (!needLoop) StartRoutine(RemoveAtEnd(this, source, soundKey, clip->Length()));
    if (!soundKey.empty()) soundInPlay[soundKey] = source;
}

void Sound::ToStopAudio(const std::string& soundKey) {
    auto it = soundInPlay.find(soundKey);
    if (it == soundInPlay.end()) return;
    engine::Ref<engine::AudioSource> source = it->second;
    soundInPlay.erase(it);  // free the key while the old sound fades
    if (!source) return;
    // The ramp reports whole numbers, so the volume is faded in hundredths. The running loop at
    // 0.1 gives v = 10: the count rises from 0 to 10, and at count 4 the volume is 0.06. A volume
    // below 0.01 gives 0, and then only the final report acts.
    const int v = static_cast<int>(source->Volume() * 100.0f);
    auto* ramp = gameObject().AddComponent<ActionNumChange>();
    ramp->RegChangeNum(
        [source, v](int count, bool done) {
            // A one-shot can reach its clip's end during the fade, so the source may be gone
            // before the ramp is.
            engine::AudioSource* s = source.Get();
            if (!s) return;
            if (!done) {
                s->SetVolume(static_cast<float>(v - count) / 100.0f);
                return;
            }
            s->SetVolume(0.0f);
            if (!s->IsDestroyPending()) s->gameObject().scene().Destroy(s);
        },
        0.0f, static_cast<float>(v), kFadeSeconds);
}

void Sound::StopAllLoop() {
    for (auto& [key, source] : soundInPlay) {
        if (engine::AudioSource* s = source.Get(); s && !s->IsDestroyPending()) {
            // Stopping first means the silence does not depend on when the destruction takes
            // effect. A sound already fading has left the map and finishes its fade.
            s->Stop();
            gameObject().scene().Destroy(s);
        }
    }
    soundInPlay.clear();
}

// Both bounds are included, so this picks one of five clips. The generator has a fixed seed and is
// shared with HammerHit, so the picks depend on the order of calls to both.
void Sound::EnemyDeath() { PlaySound(std::uniform_int_distribution<int>(0, 4)(random_), 0.8f); }
void Sound::ThrowSpear() { PlaySound(5, 1.0f); }
void Sound::BloodSplater() { PlaySound(6, 1.0f); }
void Sound::SpearHit() { PlaySound(7, 1.0f); }
void Sound::HammerHit() { PlaySound(std::uniform_int_distribution<int>(8, 9)(random_), 0.8f); }
void Sound::LevelOneStart() { PlaySound(10, 1.0f); }
// Uses the clip overload because the id overload can neither loop nor take a key. If entry 11 is
// empty, nothing plays and nothing is logged.
void Sound::RoleKeepRun(const std::string& runID) { PlaySound(getSoundClip(11), true, 1.0f, runID, 0.1f); }
void Sound::StopKeepRun(const std::string& runID) { ToStopAudio(runID); }
void Sound::GetCoin() { PlaySound(12, 1.0f); }
void Sound::HeroDeath() { PlaySound(13, 1.0f); }
void Sound::GameWin() { PlaySound(14, 1.0f); }
void Sound::GameLose() { PlaySound(15, 1.0f); }
void Sound::Sound_Btn() { PlaySound(BtnSource.Get()); }
