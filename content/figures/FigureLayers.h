#pragma once

namespace content {

/// Collision layers of the fighter bodies.
inline constexpr int kAttackerBoneLayer = 8;  ///< the attacker's physical bones
inline constexpr int kDefenderBoneLayer = 9;  ///< the defender's physical bones
/// The model root's stand capsule (and the model's bone objects): touches nothing, it only marks
/// the volume a figure stands in.
inline constexpr int kFigureRootLayer = 10;

}  // namespace content
