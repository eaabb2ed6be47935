#pragma once

#include <string>
#include <vector>

class Sound;

/// Fills a sound player from WAV files: the clip table in sound-id order and the button click on a ready
/// source on the player's object (BtnSource, volume 1). A file that fails to load is logged and leaves
/// its entry empty, which plays as nothing. Call it from the player's set-up, before its creation step.
void LoadSoundClips(Sound& player, const std::vector<std::string>& clipFiles, const std::string& clickFile);
