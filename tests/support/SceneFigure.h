#pragma once

#include <memory>

#include "engine/anim/AnimatorController.h"
#include "engine/ragdoll/HumanoidRagdoll.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/AnimatorComponent.h"
#include "engine/scene/RagdollComponent.h"

namespace testsupport {

/// A standard humanoid playing a standing idle (arms down), with an active ragdoll following it.
struct SceneFigure {
    engine::GameObject* root = nullptr;
    engine::AnimatorComponent* animator = nullptr;
    engine::RagdollComponent* ragdoll = nullptr;
    bool built = false;  ///< both ragdoll phases succeeded
};

/// The shared skeleton and idle controller of the test figures.
std::shared_ptr<const engine::Skeleton> FigureSkeleton();
std::shared_ptr<const engine::AnimatorController> IdleController();

/// Builds a figure at `position` facing `yawDegrees`; runs one frame so the animator poses it, then
/// both ragdoll phases. `group` keeps its bones from touching each other.
SceneFigure MakeSceneFigure(engine::Runtime& rt, glm::vec3 position, float yawDegrees, uint32_t group);

/// A static floor at y = 0.
void MakeFloor(engine::Runtime& rt);

}  // namespace testsupport
