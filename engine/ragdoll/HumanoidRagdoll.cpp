#include "engine/ragdoll/HumanoidRagdoll.h"

namespace engine {

namespace {

struct Row {
    HumanoidMuscle muscle;
    int parent;
    int endMuscle;
    float mass;       // kg of a 70 kg figure
    float radius;     // m
    float maxTorque;  // N·m
    glm::vec3 low;    // degrees: twist, narrow swing, hinge
    glm::vec3 high;
    glm::vec3 hinge;  // figure space
    bool ccd;
};

// Hinge signs: the figure's right axis (+x) turns a downward bone backwards for positive angles, so the
// knee bends positive about +x, the hip and shoulder flex forward negative, and the elbow uses -x.
constexpr glm::vec3 kRight{1, 0, 0};
constexpr glm::vec3 kLeft{-1, 0, 0};

// One row a muscle: kept as the table it is.
// clang-format off
const Row kRows[] = {
    {kHumanoidHips, -1, -1, 10.6f, 0.11f, 0.0f, {}, {}, kRight, false},
    {kHumanoidLegL, kHumanoidHips, kHumanoidShinL, 7.5f, 0.075f, 300.0f, {-35, -40, -110}, {35, 45, 35}, kRight, false},
    {kHumanoidLegR, kHumanoidHips, kHumanoidShinR, 7.5f, 0.075f, 300.0f, {-35, -45, -110}, {35, 40, 35}, kRight, false},
    {kHumanoidShinL, kHumanoidLegL, kHumanoidFootL, 3.5f, 0.055f, 230.0f, {-10, -8, -3}, {10, 8, 145}, kRight, true},
    {kHumanoidShinR, kHumanoidLegR, kHumanoidFootR, 3.5f, 0.055f, 230.0f, {-10, -8, -3}, {10, 8, 145}, kRight, true},
    {kHumanoidFootL, kHumanoidShinL, -1, 1.1f, 0.045f, 140.0f, {-20, -25, -50}, {20, 25, 50}, kRight, true},
    {kHumanoidFootR, kHumanoidShinR, -1, 1.1f, 0.045f, 140.0f, {-20, -25, -50}, {20, 25, 50}, kRight, true},
    {kHumanoidSpine, kHumanoidHips, kHumanoidChest, 8.0f, 0.12f, 300.0f, {-30, -30, -35}, {30, 30, 50}, kRight, false},
    {kHumanoidChest, kHumanoidSpine, kHumanoidHead, 15.0f, 0.13f, 300.0f, {-30, -30, -30}, {30, 30, 40}, kRight, false},
    {kHumanoidHead, kHumanoidChest, -1, 5.0f, 0.1f, 80.0f, {-60, -35, -45}, {60, 35, 50}, kRight, false},
    {kHumanoidArmL, kHumanoidChest, kHumanoidForearmL, 2.2f, 0.05f, 150.0f, {-85, -85, -160}, {85, 85, 70}, kRight, false},
    {kHumanoidArmR, kHumanoidChest, kHumanoidForearmR, 2.2f, 0.05f, 150.0f, {-85, -85, -160}, {85, 85, 70}, kRight, false},
    {kHumanoidForearmL, kHumanoidArmL, kHumanoidHandL, 1.4f, 0.045f, 90.0f, {-85, -10, -3}, {85, 10, 150}, kLeft, true},
    {kHumanoidForearmR, kHumanoidArmR, kHumanoidHandR, 1.4f, 0.045f, 90.0f, {-85, -10, -3}, {85, 10, 150}, kLeft, true},
    {kHumanoidHandL, kHumanoidForearmL, -1, 0.6f, 0.04f, 30.0f, {-55, -35, -70}, {55, 35, 70}, kRight, true},
    {kHumanoidHandR, kHumanoidForearmR, -1, 0.6f, 0.04f, 30.0f, {-55, -35, -70}, {55, 35, 70}, kRight, true},
};
// clang-format on

}  // namespace

RagdollDef MakeHumanoidRagdollDef(const HumanoidRagdollOptions& options) {
    RagdollDef def;
    def.layer = options.layer;
    def.group = options.group;
    def.selfCollision = options.selfCollision;
    def.chestMuscle = kHumanoidChest;
    const float massScale = options.totalMass / 70.0f;
    def.muscles.resize(kHumanoidMuscleCount);
    for (const Row& row : kRows) {
        MuscleDef& m = def.muscles[size_t(row.muscle)];
        m.name = std::string(kHumanoidMuscleNames[size_t(row.muscle)]);
        m.parent = row.parent;
        m.endMuscle = row.endMuscle;
        m.mass = row.mass * massScale;
        m.radius = row.radius;
        m.maxTorque = row.maxTorque * options.strength;
        m.angularLow = row.low;
        m.angularHigh = row.high;
        m.hingeAxis = row.hinge;
        m.continuousCollision = row.ccd;
    }
    // Segments the skeleton does not give: the pelvis runs across the hips, feet forward, head up, hands on.
    def.muscles[kHumanoidHips].startOffset = {-0.08f, -0.02f, 0.0f};
    def.muscles[kHumanoidHips].endOffset = {0.08f, -0.02f, 0.0f};
    for (int foot : {kHumanoidFootL, kHumanoidFootR}) {
        def.muscles[size_t(foot)].endOffset = {0.0f, -0.04f, 0.16f};
        def.muscles[size_t(foot)].material.friction = 0.8f;
    }
    def.muscles[kHumanoidHead].endOffset = {0.0f, 0.2f, 0.02f};
    def.muscles[kHumanoidHandL].leafLength = 0.15f;
    def.muscles[kHumanoidHandR].leafLength = 0.15f;
    return def;
}

}  // namespace engine
