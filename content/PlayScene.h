#pragma once

#include "engine/core/Scene.h"

namespace content {

/// Builds the play scene (every level is one load of it).
void BuildPlayScene(engine::Scene& scene);

}  // namespace content
