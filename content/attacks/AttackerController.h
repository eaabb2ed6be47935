#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/attacks/MotionSynth.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Result.h"

namespace content {

/// The attacker's stances and non-attack clips, read from assets/attacks/moves.json.
struct AttackerMoves {
    StanceMap stances;                                       ///< "idle", "guard", "dun", "lower"
    std::vector<std::shared_ptr<const engine::Clip>> clips;  ///< file order
};

/// Loads moves.json and synthesises its clips on `skeleton` (a standard humanoid).
engine::Result<AttackerMoves> LoadAttackerMoves(const engine::Skeleton& skeleton);

/// The attacker's animator controller over `moves`: one layer whose states are each tagged with the name
/// of the clip they play. Idle <-> Walk on the "Walk" bool; turns on "TrunLeft90" / "TrunRight90" (from
/// Idle or Walk) and "Trun180" (from Walk), then Walk or Idle by "Walk"; "Show" 0..9 from Idle to the show
/// states (clips "0".."9") and back; the ready triggers from Idle and the approach walks to the three
/// ready stances, "Attack" from there to the attack state (placeholder clip "Attack"), then "IdleBegin"
/// and Idle; "AttackWalk" / "AttackWalkBack" from Idle. Walk cycles finish before they turn or stop.
engine::Result<std::shared_ptr<const engine::AnimatorController>> BuildAttackerController(const AttackerMoves& moves);

}  // namespace content
