/*
 * Loads WAV files into a sound player, giving each name one table slot even when its load fails,
 * so the ids of later sounds do not shift.
 */
#include "audio/SoundClipLoader.h"

#include "audio/Sound.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {

Sound::Clip Load(const std::string& file) {
    auto clip = engine::AudioClip::LoadWav(file);
    if (!clip) {
        engine::Log("Sound: " + clip.Error());
        return nullptr;
    }
    return clip.Value();
}

}  // namespace

void LoadSoundClips(Sound& player, const std::vector<std::string>& clipFiles, const std::string& clickFile) {
    // Clearing first makes a repeated call rebuild the table from index 0 instead of appending.
    player.gameClip.clear();
    for (const std::string& file : clipFiles) player.gameClip.push_back(Load(file));
    auto* btn = player.gameObject().AddComponent<engine::AudioSource>();
    btn->SetClip(Load(clickFile));
    player.BtnSource = btn;
}
