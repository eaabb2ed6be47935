#pragma once

#include <vector>

#include "content/figures/FigureModelDef.h"
#include "engine/core/Scene.h"
#include "engine/scene/AnimatorComponent.h"

namespace content {

/// A character model: a root object "Model.<name>" carrying an AnimatorComponent over the model's
/// skeleton (no controller: the fight code sets it), dressed with ShapeRenderers. Built under a
/// body, it first fits the body's placeholder bones to its own rest pose, so that the body's
/// retargeting (which copies the placeholder's local poses onto the model) keeps the model's
/// proportions. An invalid skeleton logs and gives a template that builds nothing.
engine::Template CharacterModelTemplate(const FigureModelDef& model);

/// The attacker models (darker, red tones) and the defender models (lighter, blue), from
/// assets/figures/models.json, in file order.
std::vector<engine::Template> AttackerModels();
std::vector<engine::Template> DefenderModels();

/// Sets every placeholder bone of the ragdoll under `bodyRoot` to the local rest pose of the model
/// bone whose name it contains. Does nothing when there is no ragdoll or no target root.
void FitPlaceholderToModel(engine::Transform& bodyRoot, const engine::AnimatorComponent& model);

}  // namespace content
