#pragma once

#include <array>

#include <glm/vec3.hpp>

#include "engine/anim/HumanoidBone.h"

namespace engine {

/// The limbs a biped IK goal can drive.
enum class IKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

/// Number of IKGoal values.
inline constexpr int kIKGoalCount = 4;

/// The three humanoid bones of a goal's limb: upper, lower, end (e.g. upper leg, lower leg, foot).
struct IKLimbBones {
    HumanoidBone upper;
    HumanoidBone lower;
    HumanoidBone end;
};

/// The limb bones of `goal`.
IKLimbBones LimbBones(IKGoal goal);

/// Solver settings; directions are in the model's frame (+z forward, y up, +x right).
struct BipedIKSettings {
    glm::vec3 kneeBend{0.0f, 0.0f, 1.0f};     ///< knees bend forward when the animated leg is straight
    glm::vec3 elbowBend{0.0f, -0.6f, -0.8f};  ///< elbows bend backward and down when the arm is straight
    bool keepEndRotation = true;              ///< hands and feet keep their animated world rotation
    /// Position weight from which a foot reaches its goal fully; below it the foot blends from the
    /// animation by weight / footFullWeight (1: the plain weighted blend, as for the hands).
    float footFullWeight = 1.0f;
};

/// The goals of one figure: a world position and a position weight (0..1) per limb. The game sets them in
/// the animator's IK pass; BipedIKSolveJob applies them after all updates of the frame. Weights start at 0,
/// so a figure nobody poses keeps its animation.
class BipedIK {
public:
    /// Sets a goal's position weight, clamped to [0, 1]; 0 leaves the limb animated.
    void SetIKPositionWeight(IKGoal goal, float weight);
    /// A goal's position weight.
    float GetIKPositionWeight(IKGoal goal) const { return goals_[Index(goal)].weight; }
    /// Sets a goal's world position, metres.
    void SetIKPosition(IKGoal goal, const glm::vec3& position) { goals_[Index(goal)].position = position; }
    /// A goal's world position.
    const glm::vec3& GetIKPosition(IKGoal goal) const { return goals_[Index(goal)].position; }

    /// The solver settings (bend directions, end rotation).
    BipedIKSettings settings;

private:
    struct Goal {
        glm::vec3 position{0.0f};
        float weight = 0.0f;
    };
    static size_t Index(IKGoal goal) { return static_cast<size_t>(goal); }

    std::array<Goal, kIKGoalCount> goals_{};
};

}  // namespace engine
