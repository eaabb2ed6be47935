/*
 * Supplies the procedural figure that the ragdoll tests drive. Motion turns a time into local
 * joint rotations and a hips shift, TestSkeleton chains these into world poses, and FigureScene
 * passes the poses to each ragdoll as targets. FigureScene::Step then records the follow errors,
 * updates the ragdolls and advances the world and the clock, in that order.
 */
#include "TestFigure.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace engine::test {

namespace {

constexpr float kPi = 3.14159265f;
// The axis may have any length except zero, which cannot be normalised.
glm::quat AxisAngle(glm::vec3 axis, float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}
const glm::vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

}  // namespace

TestSkeleton::TestSkeleton() {
    offsets[kHumanoidHips] = {0, 0.95f, 0};  // from the root
    offsets[kHumanoidLegL] = {-0.1f, -0.05f, 0};
    offsets[kHumanoidLegR] = {0.1f, -0.05f, 0};
    offsets[kHumanoidShinL] = offsets[kHumanoidShinR] = {0, -0.41f, 0};
    offsets[kHumanoidFootL] = offsets[kHumanoidFootR] = {0, -0.405f, 0};  // ankle at 0.085
    offsets[kHumanoidSpine] = {0, 0.1f, 0};
    offsets[kHumanoidChest] = {0, 0.2f, 0};
    offsets[kHumanoidHead] = {0, 0.25f, 0};
    offsets[kHumanoidArmL] = {-0.19f, 0.2f, 0};
    offsets[kHumanoidArmR] = {0.19f, 0.2f, 0};
    offsets[kHumanoidForearmL] = offsets[kHumanoidForearmR] = {0, -0.28f, 0};
    offsets[kHumanoidHandL] = offsets[kHumanoidHandR] = {0, -0.25f, 0};
    const RagdollDef def = MakeHumanoidRagdollDef();
    // Taken from the ragdoll's own definition so that the skeleton and the muscles share one
    // hierarchy and one index order.
    for (int i = 0; i < kHumanoidMuscleCount; ++i) parents[size_t(i)] = def.muscles[size_t(i)].parent;
    // Imported models give bones arbitrary frames; the ragdoll must not care.
    for (int i = 0; i < kHumanoidMuscleCount; ++i) {
        // The fixed 1.0 in y keeps the axis from ever being zero. Each bone gets its own axis and
        // angle: none for index 0, 37 degrees for index 1, 74 for index 2.
        boneAxes[size_t(i)] =
            AxisAngle(glm::vec3(std::sin(float(i)), 1.0f, std::cos(float(i) * 1.7f)), 37.0f * float(i));
    }
}

std::vector<Pose> TestSkeleton::WorldPoses(const Pose& root, const FigurePose& local, glm::vec3 hipsShift) const {
    std::vector<Pose> plain(kHumanoidMuscleCount);  // without the bone axes, for the chain
    for (int i = 0; i < kHumanoidMuscleCount; ++i) {
        const int parent = parents[size_t(i)];
        // Reads the parent's finished pose, so parents must come before their children in index
        // order.
        const Pose& p = parent < 0 ? root : plain[size_t(parent)];
        const glm::vec3 offset = offsets[size_t(i)] + (parent < 0 ? hipsShift : glm::vec3(0.0f));
        // Normalised at every link so that rounding errors do not build up along the chain.
        plain[size_t(i)] = {p.position + p.rotation * offset, glm::normalize(p.rotation * local[size_t(i)])};
    }
    std::vector<Pose> out = plain;
    // The bone axes go on last, as a turn of each bone's own frame. Inside the chain they would
    // swing the children's offsets and bend the figure.
    for (int i = 0; i < kHumanoidMuscleCount; ++i)
        out[size_t(i)].rotation = plain[size_t(i)].rotation * boneAxes[size_t(i)];
    return out;
}

FigurePose Motion::Idle(float t, glm::vec3* hipsShift) {
    FigurePose pose;
    pose.fill(glm::quat(1, 0, 0, 0));
    // Sway repeats every 4 s and breath every 3.33 s, so the whole pose repeats only every 20 s.
    // At t = 1 the sway peaks, with the hips 12 mm aside and tilted 1.5 degrees.
    const float sway = std::sin(2.0f * kPi * 0.25f * t);
    const float breath = std::sin(2.0f * kPi * 0.3f * t);
    *hipsShift = {0.012f * sway, 0.0f, 0.0f};
    pose[kHumanoidHips] = AxisAngle(kZ, 1.5f * sway);
    // Legs lean back against the sway so the feet stay planted.
    pose[kHumanoidLegL] = pose[kHumanoidLegR] = AxisAngle(kZ, -1.5f * sway);
    pose[kHumanoidSpine] = AxisAngle(kX, 2.0f * breath);
    pose[kHumanoidChest] = AxisAngle(kX, 1.5f * breath);
    pose[kHumanoidHead] = AxisAngle(kY, 5.0f * sway);
    pose[kHumanoidArmL] = AxisAngle(kZ, -6.0f) * AxisAngle(kX, 3.0f * breath);
    pose[kHumanoidArmR] = AxisAngle(kZ, 6.0f) * AxisAngle(kX, -3.0f * breath);
    pose[kHumanoidForearmL] = pose[kHumanoidForearmR] = AxisAngle(kX, -15.0f);  // elbows slightly bent
    return pose;
}

FigurePose Motion::Walk(float cycles, glm::vec3* hipsShift) {
    FigurePose pose;
    pose.fill(glm::quat(1, 0, 0, 0));
    // At cycles = 0.25, s is 1: the left thigh is 25 degrees forward, the right 25 back, and the
    // hips are at their lowest, 3 cm down. At cycles = 0 the thighs pass each other with the left
    // knee bent 40 degrees and the right 5.
    const float phase = 2.0f * kPi * cycles;
    const float s = std::sin(phase);
    // The hips dip while the legs are spread (the feet rise then) and never push a foot into the floor.
    *hipsShift = {0.0f, -0.015f * (1.0f - std::cos(2.0f * phase)), 0.0f};
    // Hip flexion is negative about +x, knee flexion positive; the feet stay level.
    const float kneeL = 5.0f + 35.0f * std::max(0.0f, std::sin(phase + kPi * 0.5f));
    const float kneeR = 5.0f + 35.0f * std::max(0.0f, std::sin(phase - kPi * 0.5f));
    pose[kHumanoidLegL] = AxisAngle(kX, -25.0f * s);
    pose[kHumanoidLegR] = AxisAngle(kX, 25.0f * s);
    pose[kHumanoidShinL] = AxisAngle(kX, kneeL);
    pose[kHumanoidShinR] = AxisAngle(kX, kneeR);
    // Undoes the thigh and knee turns, which share the x axis: -25s + kneeL + 25s - kneeL = 0, so
    // the foot keeps the hips' level.
    pose[kHumanoidFootL] = AxisAngle(kX, 25.0f * s - kneeL);
    pose[kHumanoidFootR] = AxisAngle(kX, -25.0f * s - kneeR);
    pose[kHumanoidSpine] = AxisAngle(kY, 6.0f * s);
    pose[kHumanoidChest] = AxisAngle(kY, -10.0f * s);
    // Each arm swings against the leg on its own side.
    pose[kHumanoidArmL] = AxisAngle(kX, 20.0f * s) * AxisAngle(kZ, -5.0f);
    pose[kHumanoidArmR] = AxisAngle(kX, -20.0f * s) * AxisAngle(kZ, 5.0f);
    pose[kHumanoidForearmL] = pose[kHumanoidForearmR] = AxisAngle(kX, -25.0f);
    return pose;
}

FigureScene::FigureScene(const PhysicsWorldDef& worldDef) : world(worldDef) {
    // The box is centred half a metre down with a half height of 0.5, which puts its top at y = 0.
    floor = world.CreateBody(
        {.isStatic = true,
         .position = {0, -0.5f, 0},
         .collider = {.shape = ColliderShape::Box, .halfExtents = {30, 0.5f, 30}, .material = {.friction = 0.8f}}});
}

int FigureScene::AddFigure(const Pose& root, const HumanoidRagdollOptions& options) {
    HumanoidRagdollOptions o = options;
    // Group 0 counts as not chosen. Numbering from index + 1 gives each figure its own group, so
    // different figures can touch.
    if (o.group == 0) o.group = uint32_t(figures.size() + 1);
    RagdollDef def = MakeHumanoidRagdollDef(o);
    for (int i = 0; i < kHumanoidMuscleCount; ++i) def.muscles[size_t(i)].userData = uint64_t(o.group * 100 + i);
    Figure f;
    f.root = root;
    f.local = Motion::Idle(time, &f.hipsShift);
    // The ragdoll needs the world to remove its bodies when destroyed; figures is declared after
    // world in FigureScene, so the ragdolls go first.
    f.ragdoll = std::make_unique<Ragdoll>(world, def);
    f.ragdoll->SetTargetRootPose(root);
    f.ragdoll->SetTargetPoses(Targets(f), 0.0f);
    const bool ok = f.ragdoll->Initiate() && f.ragdoll->Build();
    // A figure that fails to build is dropped, and the list and later indices stay as they were.
    if (!ok) return -1;
    // Growing the list can move the Figure entries, so references to them do not survive another
    // AddFigure. The Ragdoll objects are on the heap and keep their address.
    figures.push_back(std::move(f));
    return int(figures.size()) - 1;
}

void FigureScene::Step() {
    const float dt = world.FixedStep();
    for (Figure& f : figures) {
        f.ragdoll->SetTargetRootPose(f.root);
        f.ragdoll->SetTargetPoses(Targets(f), f.firstTargets ? 0.0f : dt);
        f.firstTargets = false;
        f.errors.clear();
        for (int i = 0; i < f.ragdoll->MuscleCount(); ++i) {
            // Measured before the update and the world step: the bodies are still at the current
            // time, the one these targets were made for. Measured afterwards, a moving figure
            // would show a step's worth of false error.
            f.errors.push_back(glm::length(f.ragdoll->BonePose(i).position - f.ragdoll->TargetPose(i).position));
        }
        f.hipsOffset = f.ragdoll->BonePose(kHumanoidHips).position - f.ragdoll->TargetPose(kHumanoidHips).position;
    }
    // A separate loop, so every figure has its new targets before any ragdoll updates, and the
    // world advances once for all of them.
    for (Figure& f : figures) f.ragdoll->FixedUpdate();
    world.Step();
    time += dt;
}

FigureScene::Follow FigureScene::FollowError(int fi) const {
    // Sorts a copy, because the stored errors are in bone order. Before the first Step there are
    // none, and the result is zero.
    std::vector<float> errors = figures[size_t(fi)].errors;
    if (errors.empty()) return {};
    std::sort(errors.begin(), errors.end());
    return {errors[errors.size() / 2], errors.back()};
}

void FigureScene::HitAll(int fi, float unpin, glm::vec3 force, glm::vec3 point) {
    Ragdoll& r = *figures[size_t(fi)].ragdoll;
    // The force goes to each muscle in full and is not shared out, all at the same point.
    for (int i = 0; i < r.MuscleCount(); ++i) r.Hit(i, unpin, force, point);
}

bool FigureScene::AllInside(glm::vec3 centre, float half) const {
    for (const Figure& f : figures) {
        for (int i = 0; i < f.ragdoll->MuscleCount(); ++i) {
            const glm::vec3 p = world.GetPose(f.ragdoll->MuscleBody(i)).position;
            // Must come before the range test: comparisons with NaN are false, so a NaN position
            // would otherwise count as inside.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
            const glm::vec3 d = glm::abs(p - centre);
            if (d.x > half || d.y > half || d.z > half) return false;
        }
    }
    return true;
}

}  // namespace engine::test
