#pragma once

#include <functional>
#include <string>

namespace engine {
class Component;
}

/// What the fight asks of the game around it; the play scene's root controller fills it in. Each entry
/// may be empty: a delay then runs on its caller, nothing vibrates and the level reads as the
/// introductory one.
struct FightHost {
    /// Runs `call` once after `seconds`, on a routine of `owner`, or of an owner that outlives the play
    /// scene when `owner` is null.
    std::function<void(float seconds, std::function<void()> call, engine::Component* owner)> delayCall;
    /// A vibration at `level` ("0" short, "1" longer), when the player allows vibration.
    std::function<void(const std::string& level)> phoneVibration;
    /// The index of the level being played (-1: the introductory level).
    std::function<int()> gameLevel;
};
