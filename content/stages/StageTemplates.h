#pragma once

#include <vector>

#include "content/stages/StageDefs.h"
#include "engine/core/Scene.h"

namespace content {

/// Number of sceneries; level codes name them by their last digit, 0 to 6.
inline constexpr int kStageCount = 7;

/// The sceneries as data, read from assets/stages/stages.json on the first call (empty, with a log line,
/// when the file cannot be read).
const std::vector<StageDef>& StageDefs();

/// The seven scenery templates, index = the level code's last digit. Each builds, under the parent it is
/// given, a root "Stage.<name>" holding "Floor" (a static box body whose top is y = 0, the floor physics
/// stands on), "Props" (backdrop, props and lights as shapes) and "Onlookers" (figures with LookSpeed).
/// Always seven entries: without the data file each builds just the floor.
const std::vector<engine::Template>& StageTemplates();

/// Builds one scenery from its data under `parent`; returns its root.
engine::GameObject* BuildStage(engine::Scene& scene, engine::Transform* parent, const StageDef& def);

}  // namespace content
