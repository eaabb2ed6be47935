#pragma once

#include <cstdint>

#include "content/figures/FigureLayers.h"
#include "engine/core/Scene.h"

namespace content {

/// How a fighter body is built.
struct BodyTemplateDef {
    int boneLayer = kDefenderBoneLayer;  ///< layer of the ragdoll's physical bones
    int rootLayer = kFigureRootLayer;    ///< layer of the placeholder (and so of the model) root
    float totalMass = 70.0f;             ///< kg of the ragdoll
    float standRadius = 0.3f;            ///< the stand capsule on the model root, metres
    float standHeight = 2.0f;
};

/// A fighter body: root "Role" with the Role component (both model lists filled), a child
/// "Ragdoll" with the humanoid active ragdoll (bones "DEF.hips" ... "DEF.hand.R", its own self-
/// collision group per instance, balance events wired to the Role's hooks), and a child
/// "Placeholder": a kinematic stand body with a capsule and a T-pose skeleton whose bones are named
/// PlaceholderBoneName(bone), the ragdoll's initial targets. Build it with Role::SetRoleWithID.
/// Building also switches the root layer's collisions off in the running physics world.
engine::Template BodyTemplate(const BodyTemplateDef& def = {});
/// The body for each side (bone layers 8 and 9).
engine::Template AttackBodyTemplate();
engine::Template DefenseBodyTemplate();

}  // namespace content
