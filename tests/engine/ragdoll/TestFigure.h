#pragma once

#include <array>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/ragdoll/HumanoidRagdoll.h"
#include "engine/ragdoll/Ragdoll.h"

namespace engine::test {

/// Local joint rotations of the test skeleton, one per humanoid muscle (identity = standing, arms down).
using FigurePose = std::array<glm::quat, kHumanoidMuscleCount>;

/// A procedural humanoid skeleton: bind offsets, per-bone axis conventions (like an imported model's
/// arbitrary bone frames) and forward kinematics to world poses.
struct TestSkeleton {
    TestSkeleton();
    /// World poses of every bone for a root pose, local rotations and a hips offset (figure space).
    [[nodiscard]] std::vector<Pose> WorldPoses(const Pose& root, const FigurePose& local,
                                               glm::vec3 hipsShift = {}) const;

    std::array<glm::vec3, kHumanoidMuscleCount> offsets;   // from the parent's origin, parent's frame
    std::array<glm::quat, kHumanoidMuscleCount> boneAxes;  // constant extra rotation of each bone's frame
    std::array<int, kHumanoidMuscleCount> parents;
};

/// Time-based target motions.
struct Motion {
    /// Standing idle with a slight sway and breathing.
    static FigurePose Idle(float t, glm::vec3* hipsShift);
    /// A walk cycle (legs, arms, bob) at the given phase in cycles.
    static FigurePose Walk(float cycles, glm::vec3* hipsShift);
};

/// A world with a floor and one or two humanoid ragdolls following procedural targets.
struct FigureScene {
    explicit FigureScene(const PhysicsWorldDef& worldDef = {});
    /// Adds a figure whose root stands at pose (group = index + 1). Returns its index.
    int AddFigure(const Pose& root, const HumanoidRagdollOptions& options = {});
    /// Sets every figure's targets for this step, measures how well the bodies match them, runs the
    /// ragdolls' FixedUpdate, then steps the world. Bodies are compared with the targets of the same time.
    void Step();

    struct Figure {
        std::unique_ptr<Ragdoll> ragdoll;
        Pose root;
        FigurePose local{};
        glm::vec3 hipsShift{0.0f};
        bool firstTargets = true;
        std::vector<float> errors;   // per bone, measured in the last Step
        glm::vec3 hipsOffset{0.0f};  // hips bone minus hips target, last Step
    };

    /// Target world poses of figure f now.
    [[nodiscard]] std::vector<Pose> Targets(const Figure& f) const {
        return skeleton.WorldPoses(f.root, f.local, f.hipsShift);
    }
    /// Largest and median distance (m) between each bone and its target, as measured in the last Step.
    struct Follow {
        float median = 0.0f;
        float worst = 0.0f;
    };
    [[nodiscard]] Follow FollowError(int f) const;
    /// Hits every muscle of figure f (as the fight code does) with unpin, force and one point.
    void HitAll(int f, float unpin, glm::vec3 force, glm::vec3 point);
    /// True when every body position of every figure is finite and inside a box of half-size `half` around centre.
    [[nodiscard]] bool AllInside(glm::vec3 centre, float half) const;

    PhysicsWorld world;
    BodyId floor;
    TestSkeleton skeleton;
    std::vector<Figure> figures;
    float time = 0.0f;
};

}  // namespace engine::test
