// The end-of-frame stance pass, the clamp to standing, the two releases and the win pose.
#include <algorithm>
#include <set>

#include "DefenderFigure.h"
#include "engine/core/Math.h"
#include "engine/ik/BipedIK.h"
#include "engine/physics/PhysicsWorld.h"
#include "util/Tools.h"

namespace defender_test {
namespace {

using Stance = DefenderFigure;

// Blends the components and normalises, without flipping a sign to take the shorter arc. Both
// inputs must lie on the same side, which holds for the small rotations about identity used here.
glm::quat Nlerp(glm::quat a, glm::quat b, float t) { return glm::normalize(a * (1.0f - t) + b * t); }

TEST_F(Stance, NeutralStanceLeavesTheAnimatedPoseAndResetsTheModelObject) {
    // Moved away first, because the stance pass writes the model's local pose outright instead of
    // adding to it; a leftover offset has to vanish within one frame.
    model->transform().SetLocalPosition({0.2f, 0.3f, 0.4f});
    model->transform().SetLocalRotation(About(30, {0, 1, 0}));
    Frame();
    EXPECT_EQ(model->transform().LocalPosition(), glm::vec3(0.0f));
    ExpectSameRotation(model->transform().LocalRotation(), kIdentity);
    EXPECT_EQ(capsule->def.centre, glm::vec3(0, 1, 0));
    ExpectSameRotation(Bone(HumanoidBone::Hips).LocalRotation(), kIdentity);
    ExpectSameRotation(Bone(HumanoidBone::RightUpperLeg).LocalRotation(), About(-10, {1, 0, 0}));
    ExpectSameRotation(Bone(HumanoidBone::LeftLowerLeg).LocalRotation(), About(20, {1, 0, 0}));
}

TEST_F(Stance, CrouchEasesATenthOfTheRestPerFrame) {
    control->roleStandCenter = {0, 0.35f, 0};
    float expected = 0.0f;
    for (int frame = 1; frame <= 5; ++frame) {
        Frame();
        // The first two steps toward 0.35 give 0.035 and then 0.035 + 0.0315 = 0.0665.
        expected += (0.35f - expected) * 0.1f;
        EXPECT_NEAR(control->roleStandCenterCurrent.y, expected, 1e-6f) << "frame " << frame;
        EXPECT_NEAR(model->transform().LocalPosition().y, -expected, 1e-6f) << "frame " << frame;
        // The model sinks by the eased value while the capsule's centre rises by the same amount
        // from its base height of 1. The two offsets must stay equal and opposite.
        EXPECT_NEAR(capsule->def.centre.y, 1.0f + expected, 1e-6f) << "frame " << frame;
    }
    // The same easing in closed form: 0.9 of the rest remains after each frame, so five frames
    // give 0.35 * (1 - 0.59), about 0.143.
    EXPECT_NEAR(control->roleStandCenterCurrent.y, 0.35f * (1.0f - std::pow(0.9f, 5.0f)), 1e-6f);
}

TEST_F(Stance, EasingIsPerFrameNotPerSecond) {
    control->roleStandCenter = {0, 0.2f, 0};
    rt.Frame(0.1f);  // a long frame eases no further than a short one
    // One frame covers a tenth of 0.2, however long it lasts. Scaling by time would give this 0.1
    // s frame about six short frames' worth.
    EXPECT_NEAR(control->roleStandCenterCurrent.y, 0.02f, 1e-6f);
}

TEST_F(Stance, HipsAndRightLegTakeTheirEasedRotationOnTopOfTheAnimation) {
    const glm::quat hip = About(30, {1, 0, 0});
    const glm::quat leg = About(-30, {1, 0, 0});
    control->stoopHipAngle = hip;
    control->stoopRightLegAngle = leg;
    control->roleStandRotate = About(20, {0, 1, 0});
    // The test eases its own copies side by side with the component, so each frame is compared and
    // not just the end.
    glm::quat hipCurrent = kIdentity, legCurrent = kIdentity, standCurrent = kIdentity;
    for (int frame = 1; frame <= 3; ++frame) {
        Frame();
        hipCurrent = Nlerp(hipCurrent, hip, 0.1f);
        legCurrent = Nlerp(legCurrent, leg, 0.1f);
        standCurrent = Nlerp(standCurrent, About(20, {0, 1, 0}), 0.1f);
        ExpectSameRotation(control->stoopHipAngleCurrent, hipCurrent, 0.01f, "hip current");
        ExpectSameRotation(Bone(HumanoidBone::Hips).LocalRotation(), hipCurrent, 0.01f, "hips bone");
        // The eased turn is multiplied on the right of the animated one. Starting from the clip's
        // -10 degrees, the first frame adds about -3. It is applied to the fresh animated pose
        // each frame; otherwise the turns would pile up.
        ExpectSameRotation(Bone(HumanoidBone::RightUpperLeg).LocalRotation(), About(-10, {1, 0, 0}) * legCurrent, 0.01f,
                           "right upper leg");
        ExpectSameRotation(model->transform().LocalRotation(), standCurrent, 0.01f, "model object");
        // No knee bend outside a hand pose.
        ExpectSameRotation(Bone(HumanoidBone::LeftLowerLeg).LocalRotation(), About(20, {1, 0, 0}), 0.01f, "knee");
    }
}

TEST_F(Stance, KneeBendOnlyWhileTheHandIsPosed) {
    control->moveBoneItem = MoveBoneItem::BoneHand;
    control->weightBone = 0.0f;  // no IK: the bones show the stance pass alone
    control->stoopLegAngle = {40, 0, 0};
    control->stoopRightLegAngle = About(-10, {1, 0, 0});
    Frame(2);
    // After two frames 0.9 * 0.9 = 0.81 of the way is left, so the bend is 40 * 0.19 = 7.6
    // degrees.
    const float bend = 40.0f * (1.0f - 0.81f);
    EXPECT_NEAR(control->stoopLegAngleCurrent.x, bend, 1e-4f);
    // The knee turns 1.35 times as far as the thigh and in the opposite direction: 10.26 degrees
    // against -7.6.
    const glm::quat knee = engine::Euler(bend * 1.35f, 0, 0);
    const glm::quat thigh = engine::Euler(-bend, 0, 0);
    const glm::quat rightLeg = control->stoopRightLegAngleCurrent;
    ExpectSameRotation(Bone(HumanoidBone::LeftLowerLeg).LocalRotation(), About(20, {1, 0, 0}) * knee, 0.01f,
                       "left knee");
    ExpectSameRotation(Bone(HumanoidBone::RightLowerLeg).LocalRotation(), About(20, {1, 0, 0}) * knee, 0.01f,
                       "right knee");
    ExpectSameRotation(Bone(HumanoidBone::LeftUpperLeg).LocalRotation(), About(-10, {1, 0, 0}) * thigh, 0.01f,
                       "left thigh");
    // The right thigh gets both: its counter-rotation, then the thigh bend.
    ExpectSameRotation(Bone(HumanoidBone::RightUpperLeg).LocalRotation(), About(-10, {1, 0, 0}) * rightLeg * thigh,
                       0.01f, "right thigh");

    // Leaving the hand pose: the bend is gone the next frame, but its eased value waits for the next hand pose.
    control->moveBoneItem = MoveBoneItem::BoneFoot;
    Frame();
    ExpectSameRotation(Bone(HumanoidBone::LeftLowerLeg).LocalRotation(), About(20, {1, 0, 0}), 0.01f, "knee released");
    EXPECT_NEAR(control->stoopLegAngleCurrent.x, bend, 1e-4f);
    control->moveBoneItem = MoveBoneItem::BoneHand;
    Frame();
    // The easing resumes from the kept 7.6 and adds a tenth of the remaining 32.4, which gives
    // 10.84. Starting again from zero would give 4.
    EXPECT_NEAR(control->stoopLegAngleCurrent.x, bend + (40.0f - bend) * 0.1f, 1e-4f);
}

TEST_F(Stance, ResetRoleAngleLeavesTheEasedValuesToDrift) {
    control->stoopHipAngle = About(30, {1, 0, 0});
    control->stoopRightLegAngle = About(-30, {1, 0, 0});
    control->stoopLegAngle = {50, 0, 0};
    control->roleStandCenter = {0, 0.35f, 0};
    control->roleStandRotate = About(10, {0, 1, 0});
    control->moveBoneItem = MoveBoneItem::BoneHand;
    control->weightBone = 0.0f;
    // Ten frames bring the eased values to about 65 percent of their goals, so they clearly differ
    // both from the goals and from neutral.
    Frame(10);
    const glm::vec3 centre = control->roleStandCenterCurrent;
    const glm::vec3 bend = control->stoopLegAngleCurrent;
    const glm::quat hip = control->stoopHipAngleCurrent;

    control->ResetRoleAngle();
    EXPECT_EQ(control->roleStandCenter, glm::vec3(0.0f));
    EXPECT_EQ(control->stoopLegAngle, glm::vec3(0.0f));
    for (glm::quat q : {control->stoopHipAngle, control->stoopRightLegAngle, control->roleStandRotate})
        ExpectSameRotation(q, kIdentity, 1e-3f);
    // Only the goals are cleared. The eased values are compared exactly because the reset must not
    // touch them; clearing them too would make the body jump upright in a single frame.
    EXPECT_EQ(control->roleStandCenterCurrent, centre);
    EXPECT_EQ(control->stoopLegAngleCurrent, bend);
    EXPECT_EQ(control->stoopHipAngleCurrent, hip);

    Frame();
    EXPECT_NEAR(control->roleStandCenterCurrent.y, centre.y * 0.9f, 1e-6f);
    // The knee value eases only during a hand pose, so this also shows that the reset left the
    // limb selected.
    EXPECT_NEAR(control->stoopLegAngleCurrent.x, bend.x * 0.9f, 1e-4f);
    ExpectSameRotation(control->stoopHipAngleCurrent, Nlerp(hip, kIdentity, 0.1f), 0.01f);
}

TEST_F(Stance, ClampToStandReleasesTheLimbFromTheNextPass) {
    // Both facing values must give the same result, and the second round starts from a new pose.
    for (bool isFront : {true, false}) {
        control->BeginMoveBodyBone(HumanoidBone::LeftHand, true);
        control->stoopLegAngle = {30, 0, 0};
        control->roleStandCenter = {0, 0.2f, 0};
        control->stoopHipAngle = About(20, {0, 0, 1});
        Frame(5);
        ASSERT_FLOAT_EQ(animator->ik.GetIKPositionWeight(IKGoal::LeftHand), 0.8f);
        const float centre = control->roleStandCenterCurrent.y;

        control->RoleClampToStand(isFront);
        EXPECT_EQ(control->moveBoneItem, MoveBoneItem::NONE);
        EXPECT_EQ(control->CurrentMoveBone(), HumanoidBone::RightLittleDistal);
        EXPECT_EQ(control->roleStandCenter, glm::vec3(0.0f));
        EXPECT_EQ(control->stoopLegAngle, glm::vec3(0.0f));
        ExpectSameRotation(control->stoopHipAngle, kIdentity, 1e-3f);
        // The solver's weights are written by the pass and not by the clamp, so they drop to 0
        // only once a frame has run.
        Frame();
        for (IKGoal goal : {IKGoal::LeftHand, IKGoal::LeftFoot, IKGoal::RightFoot})
            EXPECT_EQ(animator->ik.GetIKPositionWeight(goal), 0.0f) << "isFront " << isFront;
        // The knee bend is gone at once; the crouch drifts back.
        ExpectSameRotation(Bone(HumanoidBone::LeftLowerLeg).LocalRotation(), About(20, {1, 0, 0}), 0.01f, "knee");
        EXPECT_NEAR(control->roleStandCenterCurrent.y, centre * 0.9f, 1e-6f);
        // Lets the eased values settle: 0.9^120 is about 0.000003, so nothing of this round is
        // left in the next one.
        Frame(120);
    }
}

TEST_F(Stance, ResetRoleStandFadesTargetsAndWeightOverAFifthOfASecond) {
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, true);
    control->stoopLegAngle = {60, 0, 0};
    control->roleStandCenter = {0, 0.3f, 0};
    control->stoopHipAngle = About(30, {1, 0, 0});
    control->stoopRightLegAngle = About(-30, {1, 0, 0});
    control->roleStandRotate = About(10, {0, 1, 0});
    control->ResetRoleStand();
    EXPECT_TRUE(Logged("Back____Finish"));

    float lastWeight = 0.8f;
    Frame(6);  // half-way: part of the way, weight and crouch in step
    EXPECT_LT(control->weightBone, lastWeight);
    EXPECT_GT(control->weightBone, 0.0f);
    // The progress is worked out from the weight, so the test does not depend on the shape of the
    // fade. A weight of 0.5 means t = 0.375, and the crouch must then be 0.3 * 0.625 = 0.1875.
    const float t = 1.0f - control->weightBone / 0.8f;
    EXPECT_NEAR(control->roleStandCenter.y, 0.3f * (1.0f - t), 1e-5f);
    EXPECT_NEAR(control->stoopLegAngle.x, 60.0f * (1.0f - t), 1e-3f);

    Frame(7);  // 0.2 s and a frame: done
    // Compared exactly with 0: the release has to finish on its end values and not merely come
    // close.
    EXPECT_EQ(control->weightBone, 0.0f);
    EXPECT_EQ(control->roleStandCenter, glm::vec3(0.0f));
    EXPECT_EQ(control->stoopLegAngle, glm::vec3(0.0f));
    for (glm::quat q : {control->stoopHipAngle, control->stoopRightLegAngle, control->roleStandRotate})
        ExpectSameRotation(q, kIdentity, 1e-3f);
    EXPECT_EQ(control->moveBoneItem, MoveBoneItem::BoneHand) << "the limb stays selected";
    EXPECT_EQ(animator->ik.GetIKPositionWeight(IKGoal::LeftHand), 0.0f);

    // Later move events still move the target, but the limb no longer follows until a new touch.
    const glm::vec3 before = NodePos(control->leftHandIK.Get());
    control->MoveRoleBodyBone(Pixels(control->leftHandIK.Get(), {-0.05f, 0.0f}));
    EXPECT_NE(NodePos(control->leftHandIK.Get()), before);
    // Without fromBegin this only restores the weight and the limb, which is enough for the hand
    // to follow the moved target again.
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, false);
    Frame();
    EXPECT_FLOAT_EQ(animator->ik.GetIKPositionWeight(IKGoal::LeftHand), 0.8f);
}

TEST_F(Stance, TheBodyFollowsAReleaseWithItsOwnLag) {
    control->roleStandCenter = {0, 0.3f, 0};
    // Sixty frames leave less than 0.2 percent of the way, so the body is practically at its full
    // 0.3 before the release.
    Frame(60);
    const float sunk = control->roleStandCenterCurrent.y;
    control->ResetRoleStand();
    Frame(13);
    EXPECT_EQ(control->roleStandCenter.y, 0.0f);
    // Two delays follow one another: the release lowers the goal over 0.2 s, and the eased value
    // trails that goal by a tenth per frame. Even a goal dropped at once would leave 0.9^13, about
    // a quarter.
    EXPECT_GT(control->roleStandCenterCurrent.y, 0.05f * sunk) << "still easing after the release ended";
    Frame(60);
    EXPECT_LT(control->roleStandCenterCurrent.y, 1e-3f);
}

TEST_F(Stance, SetRoleWinDancesAndReportsAtOnceWhileTheStanceEasesOut) {
    control->BeginMoveBodyBone(HumanoidBone::LeftFoot, true);
    control->roleStandCenter = {0, 0.35f, 0};
    control->stoopHipAngle = About(30, {1, 0, 0});
    int calls = 0;
    // Outside the range of dances, so a callback that never ran cannot pass the range check.
    int danceAtCall = -1;
    MoveBoneItem itemAtCall = MoveBoneItem::NONE;
    control->SetRoleWin([&] {
        // The state is recorded inside the callback, because reading it afterwards could not show
        // that the dance was chosen before the report.
        ++calls;
        danceAtCall = animator->GetAnimator().GetInteger("WinDance");
        itemAtCall = control->moveBoneItem;
    });
    // The level is won at the call, with the dance chosen; the limb is let go only when the release ends.
    EXPECT_EQ(calls, 1);
    EXPECT_GE(danceAtCall, 1);
    EXPECT_LE(danceAtCall, 9);
    EXPECT_EQ(itemAtCall, MoveBoneItem::BoneFoot);
    Frame(25);  // well inside the 0.5 s release
    EXPECT_EQ(control->moveBoneItem, MoveBoneItem::BoneFoot);
    EXPECT_GT(control->weightBone, 0.0f);
    Frame(6);  // 0.5 s and a frame
    EXPECT_EQ(control->moveBoneItem, MoveBoneItem::NONE);
    EXPECT_EQ(control->weightBone, 0.0f);
    EXPECT_EQ(control->roleStandCenter, glm::vec3(0.0f));
    ExpectSameRotation(control->stoopHipAngle, kIdentity, 1e-3f);
    // Gives the animator time to enter the dance and would also expose a second report made after
    // the release has ended.
    Frame(30);
    EXPECT_EQ(calls, 1) << "one report per win";
    EXPECT_EQ(animator->GetAnimator().GetCurrentAnimatorStateInfo(0).IsTag("Win"), true);
}

TEST_F(Stance, WinDanceIsAlwaysOneToNine) {
    std::set<int> seen;
    for (int round = 0; round < 40; ++round) {
        // A different fixed seed per round spreads the choices while keeping the test repeatable.
        Tools::SetRandomSeed(1000u + static_cast<unsigned>(round));
        control->SetRoleWin({});  // an empty callback is allowed
        // At 1/60 s each, 31 frames outlast the 0.5 s release, so rounds do not overlap.
        Frame(31);
        const int dance = animator->GetAnimator().GetInteger("WinDance");
        EXPECT_GE(dance, 1);
        EXPECT_LE(dance, 9);
        seen.insert(dance);
    }
    // The seed is shared by everything that draws from Tools, so it has to be cleared before other
    // tests run.
    Tools::ClearRandomSeed();
    EXPECT_GE(seen.size(), 5u) << "uniform over 1..9";
}

TEST_F(Stance, ReleasesDieWithTheComponent) {
    control->BeginMoveBodyBone(HumanoidBone::LeftFoot, true);
    int calls = 0;
    control->SetRoleWin([&] { ++calls; });
    control->ResetRoleStand();
    // Five frames are about 0.08 s, so both the 0.5 s win release and the 0.2 s stand release are
    // still running when the model goes.
    Frame(5);
    rt.GetScene().Destroy(model);
    // A release step or completion on the destroyed component would touch freed memory (caught under ASan).
    Frame(40);
    // The one call came at once from SetRoleWin itself; the interrupted release adds none.
    EXPECT_EQ(calls, 1);
}

TEST_F(Stance, TheCrouchMovesTheStandBodysCapsuleToo) {
    // Kinematic, so gravity and contacts do not move the model while the crouch is measured.
    auto* body = model->AddComponent<engine::Rigidbody>([](engine::Rigidbody& r) { r.def.isKinematic = true; });
    engine::PhysicsWorld* world = body->World();
    ASSERT_NE(world, nullptr);
    control->roleStandCenter = {0, 0.3f, 0};
    Frame(3);
    // The physics world holds its own collider data. The stance pass has to update it along with
    // the capsule's definition, or contacts would be tested against the standing shape.
    EXPECT_EQ(world->GetCollider(body->Body()).centre, capsule->def.centre);
    // Three frames ease the crouch to 0.3 * (1 - 0.729), about 0.081, so the centre is near 1.08;
    // the bound rules out two equal but unmoved centres.
    EXPECT_GT(capsule->def.centre.y, 1.05f);
}

}  // namespace
}  // namespace defender_test
