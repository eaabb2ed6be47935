#pragma once

#include <memory>
#include <string>

#include "content/stages/StageDefs.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Scene.h"

namespace content {

/// The onlookers' controller: "Idle" (a slow sway) and "Cheer" (arms up, bouncing), both looping; the
/// trigger "ToCheer" goes from Idle to Cheer. Built once from assets/stages/onlooker_clips.json; null
/// (and a reason in *error) when that cannot be read.
std::shared_ptr<const engine::AnimatorController> OnlookerController(std::string* error = nullptr);

/// Builds one onlooker under `parent`: a root object "Onlooker" at the def's position facing the fight,
/// carrying LookSpeed, and a child "Model" with the animated humanoid whose bones carry the shapes.
engine::GameObject* BuildOnlooker(engine::Scene& scene, engine::Transform* parent, const OnlookerDef& def);

}  // namespace content
