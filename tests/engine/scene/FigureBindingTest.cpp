/*
 * Runs whole frames of scenes with figures and checks that animated bones, physical bones and limb
 * goals agree. The first two tests build ragdoll figures on a floor: one measures how far the
 * physical bones stray from their targets, the other pushes two figures together and gathers
 * contacts through relay components on the bones. The last test uses an animator without a ragdoll
 * and sets limb goals on it before each frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "support/SceneFigure.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

/// A relay on a physical bone: which bones of other figures touched it, per step.
struct BoneRelay : Component {
    // A set, so a bone that keeps touching is listed once, while the counter below grows with each
    // callback.
    std::set<std::string> touched;
    int reports = 0;
    void OnCollisionStay(const Collision& c) override {
        touched.insert(c.other->name);
        ++reports;
    }
};

// Takes the maximum rather than an average, so that one stray bone is enough to fail a test.
// Without muscles the result is 0.
float WorstBoneError(testsupport::SceneFigure& f) {
    float worst = 0;
    for (int i = 0; i < f.ragdoll->MuscleCount(); ++i) {
        Transform* target = f.ragdoll->MuscleTarget(i);
        worst = std::max(worst, glm::distance(f.ragdoll->BoneObject(i)->transform().Position(), target->Position()));
    }
    return worst;
}

}  // namespace

TEST(FigureBinding, AnimatedFigureStandsAndItsBonesFollowTheirTargets) {
    Runtime rt;
    testsupport::MakeFloor(rt);
    auto f = testsupport::MakeSceneFigure(rt, {0, 0, 0}, 0, 1);
    ASSERT_TRUE(f.built);
    EXPECT_EQ(f.ragdoll->BoneObject(0)->name, "DEF.hips");
    EXPECT_EQ(f.ragdoll->BoneObject(14)->name, "DEF.hand.L");
    bool lost = false;
    f.ragdoll->Get().events.onLostBalance = [&] { lost = true; };  // wired after Build: reach the simulation
    float worst = 0;
    for (int i = 0; i < 600; ++i) {
        rt.Frame(kFrame);
        // Frames 0 to 60, about the first second, are not measured, so errors while the figure
        // settles do not count.
        if (i > 60) worst = std::max(worst, WorstBoneError(f));
    }
    EXPECT_FALSE(lost);
    EXPECT_LT(worst, 0.06f) << "every physical bone within a few centimetres of its animated bone";
    EXPECT_GT(f.ragdoll->BoneObject(9)->transform().Position().y, 1.4f) << "the head stays up";
}

TEST(FigureBinding, TwoFiguresPressedTogetherReportBoneContacts) {
    Runtime rt;
    testsupport::MakeFloor(rt);
    auto defender = testsupport::MakeSceneFigure(rt, {0, 0, 0}, 0, 1);
    auto attacker = testsupport::MakeSceneFigure(rt, {0, 0, 1.0f}, 180, 2);
    std::vector<BoneRelay*> relays;
    for (int i = 0; i < defender.ragdoll->MuscleCount(); ++i) {
        // Only the defender's bones carry relays, so the names collected are those of whatever
        // touched the defender.
        relays.push_back(defender.ragdoll->BoneObject(i)->AddComponent<BoneRelay>());
    }
    for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
    int early = 0;
    for (auto* r : relays) early += r->reports;
    EXPECT_EQ(early, 0) << "a metre apart nothing touches";

    // Walk the attacker's root into the defender: the chests meet.
    for (int i = 0; i < 60; ++i) {
        glm::vec3 p = attacker.root->transform().Position();
        // From z = 1.0 the root needs 0.75 / 0.02 = 37.5 steps to reach the limit of 0.25. It
        // arrives on the 38th pass, and the remaining 22 hold the bodies together.
        attacker.root->transform().SetPosition({p.x, p.y, std::max(0.25f, p.z - 0.02f)});
        rt.Frame(kFrame);
    }
    std::set<std::string> touched;
    int reports = 0;
    for (auto* r : relays) {
        touched.insert(r->touched.begin(), r->touched.end());
        reports += r->reports;
    }
    EXPECT_GT(reports, 10);
    // The floor is a legitimate contact but proves nothing about the other figure, so it is
    // removed before the check for emptiness.
    touched.erase("Floor");
    EXPECT_FALSE(touched.empty());
    for (const std::string& name : touched) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(name.rfind("DEF.", 0), 0u) << "only the floor and bones of the other figure: " << name;
    }
    EXPECT_TRUE(touched.count("DEF.spine.01") || touched.count("DEF.spine.02") || touched.count("DEF.hips") ||
                touched.count("DEF.arm.L") || touched.count("DEF.arm.R"))
        << "the bodies meet";
    bool inside = true;
    for (auto* f : {&defender, &attacker}) {
        for (int i = 0; i < f->ragdoll->MuscleCount(); ++i) {
            glm::vec3 p = f->ragdoll->BoneObject(i)->transform().Position();
            inside &= std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && glm::length(p) < 10.0f;
        }
    }
    EXPECT_TRUE(inside);
}

TEST(FigureBinding, IKGoalsMoveTheLimbAfterTheFrameAndWeightZeroLeavesTheAnimation) {
    Runtime rt;
    GameObject* model = rt.GetScene().CreateGameObject("Model");
    auto* animator = model->AddComponent<AnimatorComponent>(
        [](AnimatorComponent& a) { a.skeleton = testsupport::FigureSkeleton(); });
    animator->GetAnimator().SetController(testsupport::IdleController());
    Transform* hand = animator->GetBoneTransform(HumanoidBone::LeftHand);
    Transform* foot = animator->GetBoneTransform(HumanoidBone::LeftFoot);
    // One frame without goals gives the purely animated pose that the last checks compare with.
    rt.Frame(kFrame);
    glm::vec3 animatedHand = hand->Position();
    glm::vec3 animatedFoot = foot->Position();

    struct Goal {
        IKGoal goal;
        Transform* bone;
        glm::vec3 position;
    };
    for (const Goal& g :
         {Goal{IKGoal::LeftHand, hand, {-0.3f, 1.3f, 0.4f}}, Goal{IKGoal::LeftHand, hand, {-0.25f, 1.0f, 0.25f}},
          Goal{IKGoal::LeftFoot, foot, {-0.1f, 0.4f, 0.4f}}}) {
        // A fresh solver state drops the goal of the preceding case, so each case pulls a single
        // limb.
        animator->ik = BipedIK{};
        animator->ik.SetIKPositionWeight(g.goal, 1.0f);
        animator->ik.SetIKPosition(g.goal, g.position);
        rt.Frame(kFrame);
        EXPECT_LT(glm::distance(g.bone->Position(), g.position), 0.01f);
    }
    animator->ik = BipedIK{};
    rt.Frame(kFrame);
    // Four frames have passed since the reference pose was taken; the hand may differ by a hundred
    // times as much as the foot.
    EXPECT_LT(glm::distance(hand->Position(), animatedHand), 0.01f);
    EXPECT_LT(glm::distance(foot->Position(), animatedFoot), 1e-4f);
}
