#pragma once

#include <array>
#include <string>
#include <string_view>

namespace content {

/// One entry of the sound player's clip table: the sound id is the index.
struct SoundClipEntry {
    std::string_view name;  ///< the effect that plays it
    std::string_view file;  ///< WAV file under assets/
};

/// The clip table, in sound-id order (ids 0 to 15).
inline constexpr std::array<SoundClipEntry, 16> kSoundClips{{
    {"EnemyDeath0", "sounds/enemy_death_0.wav"},
    {"EnemyDeath1", "sounds/enemy_death_1.wav"},
    {"EnemyDeath2", "sounds/enemy_death_2.wav"},
    {"EnemyDeath3", "sounds/enemy_death_3.wav"},
    {"EnemyDeath4", "sounds/enemy_death_4.wav"},
    {"ThrowSpear", "sounds/throw_spear.wav"},
    {"BloodSplater", "sounds/blood_splater.wav"},
    {"SpearHit", "sounds/spear_hit.wav"},
    {"HammerHit0", "sounds/hammer_hit_0.wav"},
    {"HammerHit1", "sounds/hammer_hit_1.wav"},
    {"LevelOneStart", "sounds/level_one_start.wav"},
    {"RoleKeepRun", "sounds/role_keep_run.wav"},  // played looping
    {"GetCoin", "sounds/get_coin.wav"},
    {"HeroDeath", "sounds/hero_death.wav"},
    {"GameWin", "sounds/game_win.wav"},
    {"GameLose", "sounds/game_lose.wav"},
}};

/// The button click of the player's ready source.
inline constexpr std::string_view kButtonClickFile = "sounds/button_click.wav";
/// Id that SynthesizeSound takes for the button click.
inline constexpr int kButtonClickId = -1;

/// Full path of the clip file of sound `id` (0 to 15) or of the click (kButtonClickId).
std::string SoundClipPath(int id);

}  // namespace content
