#pragma once

#include "engine/core/Scene.h"

namespace content {

/// Builds the play scene (every level is one load of it): the root controller, the camera rig and its
/// look target, the scenery node, the fight coordinator with its templates, the touch adapter, the
/// play screen and the fight's feedback. The root controller's bootstrap then creates the hub (first
/// load), the scenery and both fighters.
void BuildPlayScene(engine::Scene& scene);

/// The same scene without the fight's feedback (no impact marks, kicks, hit-stops or counter ring):
/// the fight itself is the same, which the tests compare.
void BuildPlaySceneWithoutFeedback(engine::Scene& scene);

/// The attacker's action controller: an object "AttackNode" with RoleAttackControl and the attack
/// catalogue's eleven tables, introductory attack and approach distance.
engine::Template AttackNodeTemplate();

}  // namespace content
