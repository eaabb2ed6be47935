#pragma once

#include "content/figures/FigureModelDef.h"
#include "engine/scene/AnimatorComponent.h"

namespace content {

/// Dresses a model: ShapeRenderer solids on its bone objects (skin, clothes, shoes, gloves, hair,
/// hat) sized from the model's rest skeleton. Call once, after the animator made the bones.
void DressFigure(engine::AnimatorComponent& model, const FigureLook& look);

}  // namespace content
