#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "content/animators/PoseKeys.h"
#include "engine/anim/AnimatorController.h"

namespace content {

/// The integer parameter that starts a win dance: 1 to 9 pick one, 0 is none (back to the guard).
inline constexpr std::string_view kWinDanceParameter = "WinDance";
/// Number of win dances.
inline constexpr int kWinDanceCount = 9;
/// The guard stance state (tag "Guard"): the defender's default, on the layer that runs the IK pass.
inline constexpr std::string_view kGuardState = "Guard";
/// The pose every dance ends in (tag "Win"), held until "WinDance" goes back to 0.
inline constexpr std::string_view kVictoryState = "Victory";
/// Tag of the nine dance states.
inline constexpr std::string_view kWinDanceTag = "WinDance";
/// The file the defender's clips are synthesised from, under assets/.
inline constexpr std::string_view kDefenderClipsFile = "defender/defender_clips.json";

/// Name of the state (and clip) of dance `dance` (1 to 9): "WinDance3".
std::string WinDanceStateName(int dance);

/// Builds the defender's controller from its clips (they must hold "Guard", "Victory" and "WinDance1" to
/// "WinDance9"). One layer "Base" with the IK pass on: the posing's IK goals and the stance pass run over
/// whatever it plays. Null (and a reason in *error) when a clip is missing.
std::shared_ptr<const engine::AnimatorController> BuildDefenderController(const ClipList& clips,
                                                                          std::string* error = nullptr);

/// The defender's controller from assets/defender/, built on the first call and shared after; null (and a
/// reason in *error) when the asset cannot be read. Pass it to the defender's Animator::SetController.
std::shared_ptr<const engine::AnimatorController> DefenderController(std::string* error = nullptr);

}  // namespace content
