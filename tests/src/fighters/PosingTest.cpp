// Registration, targets, hand posing, the IK pass and the camera scale of finger movement.
#include <cmath>

#include "DefenderFigure.h"
#include "engine/ik/BipedIK.h"

namespace defender_test {
namespace {

using Posing = DefenderFigure;

TEST_F(Posing, RegistrationFindsTheBodyAndHangsTheTargetsUnderTheCoordinator) {
    EXPECT_EQ(control->roleAnimator, animator);
    EXPECT_EQ(control->roleControl, nullptr);
    EXPECT_EQ(control->bipedIK, &animator->ik);
    EXPECT_EQ(control->roleStandCollider, capsule);
    EXPECT_EQ(control->roleHipTrans, &Bone(HumanoidBone::Hips));
    EXPECT_EQ(control->roleLeftUpperLeg, &Bone(HumanoidBone::LeftUpperLeg));
    EXPECT_EQ(control->roleLeftLowerLeg, &Bone(HumanoidBone::LeftLowerLeg));
    EXPECT_EQ(control->roleRightUpperLeg, &Bone(HumanoidBone::RightUpperLeg));
    EXPECT_EQ(control->roleRightLowerLeg, &Bone(HumanoidBone::RightLowerLeg));
    // These two references are the toes and the middle thumb joint, while the IK targets are
    // placed on the foot and hand bones. The pairs lie at different points, so one cannot stand in
    // for the other.
    EXPECT_EQ(control->roleLeftFoot, &Bone(HumanoidBone::LeftToes));
    EXPECT_EQ(control->roleLeftHand, &Bone(HumanoidBone::LeftThumbIntermediate));
    const engine::GameObject* targets[] = {control->leftHandIK.Get(), control->leftFootIK.Get(),
                                           control->rightFootIK.Get()};
    const char* names[] = {"leftHandIK", "leftFootIK", "rightFootIK"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(targets[i], nullptr);
        EXPECT_EQ(targets[i]->name, names[i]);
        // The parent is the coordinator's transform and not the limb, so a target does not get
        // dragged along by the bone it is pulling.
        EXPECT_EQ(targets[i]->transform().Parent(), &coordinator->transform()) << names[i];
    }
}

TEST_F(Posing, InitialStateIsNeutralAndAnimationAlone) {
    EXPECT_EQ(control->moveBoneItem, MoveBoneItem::NONE);
    // RightLittleDistal is the value that goes with NONE; the clamp to standing returns to the
    // same pair.
    EXPECT_EQ(control->CurrentMoveBone(), HumanoidBone::RightLittleDistal);
    EXPECT_FLOAT_EQ(control->weightBone, 0.8f);
    EXPECT_EQ(control->stoopLegAngle, glm::vec3(0.0f));
    EXPECT_EQ(control->roleStandCenter, glm::vec3(0.0f));
    ExpectSameRotation(control->stoopHipAngle, kIdentity);
    // The posing weight is already 0.8 here, but with no limb selected the solver's own weights
    // stay at 0 and the clip shows unchanged.
    for (IKGoal goal : {IKGoal::LeftHand, IKGoal::LeftFoot, IKGoal::RightFoot})
        EXPECT_EQ(animator->ik.GetIKPositionWeight(goal), 0.0f);
    // The guard clip is what the bones show.
    ExpectSameRotation(Bone(HumanoidBone::LeftLowerLeg).LocalRotation(), About(20, {1, 0, 0}));
}

TEST_F(Posing, BeginMoveBodyBoneSetsWeightLimbAndResetsTargetsOnlyFromBegin) {
    struct Case {
        HumanoidBone bone;
        bool fromBegin;
        MoveBoneItem item;
        HumanoidBone current;
    };
    const Case cases[] = {
        {HumanoidBone::LeftFoot, true, MoveBoneItem::BoneFoot, HumanoidBone::LeftFoot},
        {HumanoidBone::LeftHand, true, MoveBoneItem::BoneHand, HumanoidBone::LeftHand},
        {HumanoidBone::LeftFoot, false, MoveBoneItem::BoneFoot, HumanoidBone::LeftFoot},
        {HumanoidBone::LeftHand, false, MoveBoneItem::BoneHand, HumanoidBone::LeftHand},
        {HumanoidBone::Head, false, MoveBoneItem::BoneHand, HumanoidBone::LeftHand},  // any other id: the hand
    };
    // A marker far from the body: a begin that snaps the targets to the bones and one that leaves
    // them alone give plainly different positions.
    const glm::vec3 away(5, 5, 5);
    for (const Case& c : cases) {
        // Spoiled for each case, so the 0.8 checked below must have been written by that very
        // call.
        control->weightBone = 0.1f;
        for (engine::GameObject* node :
             {control->leftHandIK.Get(), control->leftFootIK.Get(), control->rightFootIK.Get()})
            node->transform().SetPosition(away);
        control->leftUpperLegPos = away;
        control->BeginMoveBodyBone(c.bone, c.fromBegin);
        const std::string what =
            "bone " + std::to_string(static_cast<int>(c.bone)) + (c.fromBegin ? " begin" : " again");
        EXPECT_FLOAT_EQ(control->weightBone, 0.8f) << what;
        EXPECT_EQ(control->moveBoneItem, c.item) << what;
        EXPECT_EQ(control->CurrentMoveBone(), c.current) << what;
        // A first touch places all three targets and the stored upper leg position on the current
        // bones, whichever limb was picked. Without this, posing the hand would pull the feet,
        // which are driven too, toward places left over from an earlier pose.
        if (c.fromBegin) {
            ExpectNear(NodePos(control->leftHandIK.Get()), BonePos(HumanoidBone::LeftHand), 1e-5f, what + " hand");
            ExpectNear(NodePos(control->leftFootIK.Get()), BonePos(HumanoidBone::LeftFoot), 1e-5f, what + " foot");
            ExpectNear(NodePos(control->rightFootIK.Get()), BonePos(HumanoidBone::RightFoot), 1e-5f,
                       what + " right foot");
            ExpectNear(control->leftUpperLegPos, BonePos(HumanoidBone::LeftUpperLeg), 1e-5f, what + " hip");
        } else {
            // A repeated touch restores the weight and the limb but leaves the positions, so a
            // pose can be continued from where the last drag ended.
            EXPECT_EQ(NodePos(control->leftHandIK.Get()), away) << what;
            EXPECT_EQ(NodePos(control->leftFootIK.Get()), away) << what;
            EXPECT_EQ(control->leftUpperLegPos, away) << what;
        }
    }
}

TEST_F(Posing, EndMoveBodyBoneChangesNothing) {
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, true);
    control->MoveRoleBodyBone(Pixels(control->leftHandIK.Get(), {-0.05f, 0.02f}));
    // Set off neutral so that a reset hidden in the end call would show. Ending a touch holds the
    // pose: the limb stays selected and the weight stays at 0.8.
    control->roleStandRotate = About(3, {0, 1, 0});
    const glm::vec3 target = NodePos(control->leftHandIK.Get());
    const glm::vec3 bend = control->stoopLegAngle;
    const glm::vec3 crouch = control->roleStandCenter;
    control->EndMoveBodyBone();
    EXPECT_EQ(NodePos(control->leftHandIK.Get()), target);
    EXPECT_EQ(control->stoopLegAngle, bend);
    EXPECT_EQ(control->roleStandCenter, crouch);
    ExpectSameRotation(control->roleStandRotate, About(3, {0, 1, 0}));
    EXPECT_FLOAT_EQ(control->weightBone, 0.8f);
    EXPECT_EQ(control->moveBoneItem, MoveBoneItem::BoneHand);
}

TEST_F(Posing, MoveEventIsLoggedWithTheFingerMovement) {
    control->MoveRoleBodyBone({12.0f, -3.5f});
    // Both axes are printed with two decimals, and the line is written even though no limb has
    // been selected.
    EXPECT_TRUE(Logged("MoveBone:(12.00, -3.50)"));
}

TEST_F(Posing, NothingPosedMovesNothing) {
    const glm::vec3 hand = NodePos(control->leftHandIK.Get());
    const glm::vec3 foot = NodePos(control->leftFootIK.Get());
    // No begin call comes first, so the selected item is still NONE and even a large finger
    // movement has no target to act on.
    control->MoveRoleBodyBone({300.0f, 200.0f});
    EXPECT_EQ(NodePos(control->leftHandIK.Get()), hand);
    EXPECT_EQ(NodePos(control->leftFootIK.Get()), foot);
    EXPECT_EQ(control->stoopLegAngle, glm::vec3(0.0f));
}

// Drags of the hand toward the body: the target moves along the slanted path, and the hand follows it.
TEST_F(Posing, DraggingTheHandMovesItsTargetAndTheHandFollows) {
    // World-unit offsets, horizontal then vertical. They add up, since each pass starts from where
    // the last one left the target; the zero drag checks that no movement means no shift.
    const glm::vec2 drags[] = {{0.0f, 0.0f}, {-0.08f, 0.05f}, {-0.05f, -0.06f}, {0.04f, 0.10f}};
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, true);
    for (glm::vec2 drag : drags) {
        const glm::vec3 before = NodePos(control->leftHandIK.Get());
        control->MoveRoleBodyBone(Pixels(control->leftHandIK.Get(), drag));
        // The horizontal part goes to z, and tan 30° of it goes to x with the sign reversed. The
        // second drag (-0.08, 0.05) therefore shifts the target by about (0.046, 0.05, -0.08).
        const glm::vec3 expected = before + glm::vec3(-drag.x * 0.57735026f, drag.y, drag.x);
        ExpectNear(NodePos(control->leftHandIK.Get()), expected, 1e-4f, "target");
        // Full weight so the solver lands exactly; the posing's own 0.8 is checked below.
        control->weightBone = 1.0f;
        Frame();
        // Compared exactly because the pass hands the target's position to the solver unchanged;
        // the hand bone below gets a tolerance of 0.01 because it is the result of solving.
        EXPECT_EQ(animator->ik.GetIKPosition(IKGoal::LeftHand), NodePos(control->leftHandIK.Get()));
        ExpectNear(BonePos(HumanoidBone::LeftHand), expected, 0.01f, "hand");
    }
}

TEST_F(Posing, AtThePosingWeightTheHandGoesMostOfTheWay) {
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, true);
    const glm::vec3 start = BonePos(HumanoidBone::LeftHand);
    control->MoveRoleBodyBone(Pixels(control->leftHandIK.Get(), {-0.1f, 0.1f}));
    const glm::vec3 target = NodePos(control->leftHandIK.Get());
    Frame();
    EXPECT_FLOAT_EQ(animator->ik.GetIKPositionWeight(IKGoal::LeftHand), 0.8f);
    const float left = glm::length(BonePos(HumanoidBone::LeftHand) - target);
    // If the weight blended the position linearly, 0.8 would leave a fifth of the gap. The bound
    // of two fifths allows for a solver that does not, yet still fails if the hand barely moves.
    EXPECT_LT(left, 0.4f * glm::length(start - target));
}

TEST_F(Posing, HandCrouchStepsPerEventWithinItsLimits) {
    // One row is a start state, a number of move events and the expected result. The sign of the
    // height difference picks the direction: a target below the thumb deepens the crouch, one
    // above it straightens the legs.
    struct Case {
        float targetAboveThumb;  // e, world units
        float startBend, startCrouch;
        int events;
        float bend, crouch;
    };
    // Each event changes the bend by 5 degrees and the crouch by 0.02, then clamps them to 0..90
    // and 0..0.35. From zero, 30 events would reach 150 and 0.6; both limits are met on the 18th
    // event, since 17 events give only 85 and 0.34.
    const Case cases[] = {
        {-0.2f, 0.0f, 0.0f, 1, 5.0f, 0.02f},    // well below: one step deeper
        {-0.2f, 0.0f, 0.0f, 3, 15.0f, 0.06f},   // per event, not per frame
        {-0.2f, 0.0f, 0.0f, 30, 90.0f, 0.35f},  // capped
        {0.2f, 20.0f, 0.1f, 1, 15.0f, 0.08f},   // well above: one step straighter
        {0.2f, 5.0f, 0.01f, 3, 0.0f, 0.0f},     // never below 0
        {0.04f, 20.0f, 0.1f, 4, 20.0f, 0.1f},   // within 0.05: unchanged
        {-0.04f, 20.0f, 0.1f, 4, 20.0f, 0.1f},
        {0.0f, 120.0f, 0.5f, 1, 90.0f, 0.35f},  // the clamp applies on every event
    };
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, true);
    for (const Case& c : cases) {
        // Heights are measured from the thumb joint, not from the hand bone the target was first
        // placed on. No frame runs within this loop, so the thumb stays still and every event of a
        // case sees the same difference.
        const glm::vec3 thumb = control->roleLeftHand->Position();
        control->leftHandIK.Get()->transform().SetPosition(thumb + glm::vec3(0, c.targetAboveThumb, 0));
        control->stoopLegAngle = {c.startBend, 0, 0};
        control->roleStandCenter = {0, c.startCrouch, 0};
        // Not neutral on purpose: posing the hand must leave the hip rotation alone, and a reset
        // to identity would be noticed here.
        control->stoopHipAngle = About(10, {1, 0, 0});
        // The movement is zero, so the steps come purely from the target's height against the
        // thumb and not from how far the finger travelled.
        for (int i = 0; i < c.events; ++i) control->MoveRoleBodyBone({0.0f, 0.0f});
        const std::string what = "e " + std::to_string(c.targetAboveThumb) + " x" + std::to_string(c.events);
        EXPECT_NEAR(control->stoopLegAngle.x, c.bend, 1e-4f) << what;
        EXPECT_NEAR(control->roleStandCenter.y, c.crouch, 1e-5f) << what;
        // A zero move leaves the target; the hand touches no other stance target.
        ExpectNear(NodePos(control->leftHandIK.Get()), thumb + glm::vec3(0, c.targetAboveThumb, 0), 1e-6f, what);
        ExpectSameRotation(control->stoopHipAngle, About(10, {1, 0, 0}), 0.05f, what);
    }
}

TEST_F(Posing, IKPassHandsGoalsAndWeightsByPosedLimb) {
    struct Case {
        MoveBoneItem item;
        float hand, right, left;   // expected weights
        bool handGoal, feetGoals;  // expected goal positions taken from the targets
    };
    // Posing the hand also drives both feet, which holds them down while the body shifts. Posing a
    // foot drives the two feet and sets the hand's weight to 0. With no limb, all weights are set
    // to 0 and no goal position is written.
    const Case cases[] = {
        {MoveBoneItem::BoneHand, 0.6f, 0.6f, 0.6f, true, true},
        {MoveBoneItem::BoneFoot, 0.0f, 0.6f, 0.6f, false, true},
        {MoveBoneItem::NONE, 0.0f, 0.0f, 0.0f, false, false},
    };
    const glm::vec3 sentinel(9, 9, 9);
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, true);
    for (const Case& c : cases) {
        control->moveBoneItem = c.item;
        // Different from the usual 0.6 of nothing else here and from the default 0.8, so the
        // weights found in the solver must come from this field.
        control->weightBone = 0.6f;
        for (IKGoal goal : {IKGoal::LeftHand, IKGoal::LeftFoot, IKGoal::RightFoot}) {
            // Each pass starts from a foreign goal and a weight of 0.3. An expected 0 must then
            // really be written, and a goal that should be left alone is recognised by still
            // holding the sentinel.
            animator->ik.SetIKPosition(goal, sentinel);
            animator->ik.SetIKPositionWeight(goal, 0.3f);
        }
        // The targets move between passes: each pass reads them anew.
        control->leftHandIK.Get()->transform().SetPosition(BonePos(HumanoidBone::LeftHand) + glm::vec3(0, 0.01f, 0));
        Frame();
        const std::string what = "item " + std::to_string(static_cast<int>(c.item));
        EXPECT_FLOAT_EQ(animator->ik.GetIKPositionWeight(IKGoal::LeftHand), c.hand) << what;
        EXPECT_FLOAT_EQ(animator->ik.GetIKPositionWeight(IKGoal::RightFoot), c.right) << what;
        EXPECT_FLOAT_EQ(animator->ik.GetIKPositionWeight(IKGoal::LeftFoot), c.left) << what;
        EXPECT_EQ(animator->ik.GetIKPosition(IKGoal::LeftHand),
                  c.handGoal ? NodePos(control->leftHandIK.Get()) : sentinel)
            << what;
        EXPECT_EQ(animator->ik.GetIKPosition(IKGoal::LeftFoot),
                  c.feetGoals ? NodePos(control->leftFootIK.Get()) : sentinel)
            << what;
        EXPECT_EQ(animator->ik.GetIKPosition(IKGoal::RightFoot),
                  c.feetGoals ? NodePos(control->rightFootIK.Get()) : sentinel)
            << what;
    }
}

TEST_F(Posing, WhileTheHandIsPosedBothFeetStayWhereTheyStood) {
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, true);
    const glm::vec3 left = BonePos(HumanoidBone::LeftFoot);
    const glm::vec3 right = BonePos(HumanoidBone::RightFoot);
    // At the usual 0.8 the feet would be held only part of the way and sink a little with the
    // body.
    control->weightBone = 1.0f;
    control->roleStandCenter = {0, 0.15f, 0};  // the body sinks; the feet must not
    Frame(20);
    // The crouch eases by a tenth of the rest per frame, so after 20 frames it is 0.15 * (1 -
    // 0.9^20), about 0.13. The bound proves the body really sank before the feet are checked.
    EXPECT_GT(-model->transform().LocalPosition().y, 0.1f);
    ExpectNear(BonePos(HumanoidBone::LeftFoot), left, 0.01f, "left foot");
    ExpectNear(BonePos(HumanoidBone::RightFoot), right, 0.01f, "right foot");
}

TEST_F(Posing, SecondTouchWithoutBeginKeepsTheTargets) {
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, true);
    control->MoveRoleBodyBone(Pixels(control->leftHandIK.Get(), {-0.06f, 0.04f}));
    // These frames move the hand at weight 0.8, which stops short of the target. Snapping the
    // target to the bone again would therefore change it and fail the comparison below.
    Frame(3);
    const glm::vec3 target = NodePos(control->leftHandIK.Get());
    control->weightBone = 0.2f;
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, false);
    EXPECT_EQ(NodePos(control->leftHandIK.Get()), target);
    EXPECT_FLOAT_EQ(control->weightBone, 0.8f);
}

TEST_F(Posing, GetRoleHandFootPosReportsThumbAndToes) {
    glm::vec3 hand, foot;
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, true);
    control->MoveRoleBodyBone(Pixels(control->leftHandIK.Get(), {-0.05f, 0.05f}));
    Frame();
    // Both outputs are the bones' world positions of this frame, so the call belongs after the
    // pass that moved them. The hand point is the thumb joint, which is why it differs from the
    // hand bone.
    control->GetRoleHandFootPos(hand, foot);
    EXPECT_EQ(hand, BonePos(HumanoidBone::LeftThumbIntermediate));
    EXPECT_EQ(foot, BonePos(HumanoidBone::LeftToes));
    EXPECT_NE(hand, BonePos(HumanoidBone::LeftHand));
}

// A camera with its own scale that shows +z to the left: both finger axes use the size of the
// horizontal scale, so a rightward finger still moves the target toward +z.
class MirroredCamera final : public MainCameraProjection {
public:
    glm::vec3 WorldToScreenPoint(const glm::vec3& w) const override {
        // One unit is 200 pixels, but x falls as z grows: z = 0 lands at 540 and z = 1 at 340. A
        // signed scale would come out as -200 and turn the finger's direction round.
        return {540.0f - 200.0f * w.z, 200.0f * w.y, 5.0f};
    }
    glm::vec3 ScreenToWorldPoint(const glm::vec3& s) const override {
        return {0.0f, s.y / 200.0f, (540.0f - s.x) / 200.0f};
    }
};

// Shows every point at the same screen x, so the horizontal scale measured through it is zero
// while the vertical one is not.
class FlatCamera final : public MainCameraProjection {
public:
    glm::vec3 WorldToScreenPoint(const glm::vec3& w) const override { return {100.0f, 200.0f * w.y, 5.0f}; }
    glm::vec3 ScreenToWorldPoint(const glm::vec3& s) const override { return s; }
};

TEST_F(Posing, FingerMovementIsScaledByTheMainCameraWhicheverWayItFaces) {
    MirroredCamera mirrored;
    // The camera is set for the whole class and not for this one control, so it also reaches
    // whatever runs later until it is replaced.
    RoleDefenseControl::SetMainCamera(&mirrored);
    control->BeginMoveBodyBone(HumanoidBone::LeftFoot, true);
    const glm::vec3 before = NodePos(control->leftFootIK.Get());
    control->MoveRoleBodyBone({40.0f, 20.0f});  // 0.2 along +z, 0.1 up
    // A foot target moves in y and z alone, without the sideways share in x that the hand's
    // slanted path has.
    ExpectNear(NodePos(control->leftFootIK.Get()), before + glm::vec3(0, 0.1f, 0.2f), 1e-5f, "mirrored");

    // No horizontal extent: the guard keeps the target in place instead of dividing by zero.
    FlatCamera flat;
    RoleDefenseControl::SetMainCamera(&flat);
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, true);
    const glm::vec3 hand = NodePos(control->leftHandIK.Get());
    control->MoveRoleBodyBone({40.0f, 20.0f});
    // The vertical movement is dropped as well, because both axes are divided by the horizontal
    // scale.
    EXPECT_EQ(NodePos(control->leftHandIK.Get()), hand);

    // Both cameras live on this test's stack. The setting has to be cleared before they go, or a
    // later test would project through a dead object.
    RoleDefenseControl::SetMainCamera(nullptr);
    EXPECT_EQ(&RoleDefenseControl::MainCamera() == &flat, false);
}

TEST(SideViewProjection, ShowsPlusZToTheRightAndRoundTrips) {
    SideViewProjection camera;
    const glm::vec3 centre = camera.WorldToScreenPoint({0, 1, 0});
    // The point at height 1 on the fight line lands at (540, 960), the middle of a 1080 by 1920
    // portrait screen. The third component checked below is its depth.
    EXPECT_NEAR(centre.x, 540.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 960.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 4.5f, 1e-5f);
    EXPECT_GT(camera.WorldToScreenPoint({0, 1, 1}).x, centre.x);
    EXPECT_GT(camera.WorldToScreenPoint({0, 2, 0}).y, centre.y);
    // Pixels per unit at the fight line: half the screen height over tan 30°, over the depth.
    const float k = camera.WorldToScreenPoint({0, 1, 1}).x - centre.x;
    // In numbers, 960 / 0.577 / 4.5 is about 369.5 pixels per unit.
    EXPECT_NEAR(k, 960.0f / std::tan(glm::radians(30.0f)) / 4.5f, 1e-2f);
    // Its x is not 0, so its depth differs from the 4.5 of the fight line. The way back works only
    // if the depth travels along in the third component.
    const glm::vec3 p(0.3f, 0.4f, -0.7f);
    ExpectNear(camera.ScreenToWorldPoint(camera.WorldToScreenPoint(p)), p, 1e-4f, "round trip");
}

TEST_F(Posing, RemovingTheComponentLeavesTheAnimatorNoCallback) {
    control->BeginMoveBodyBone(HumanoidBone::LeftHand, true);
    // Only the component goes; the animator stays in the scene and keeps running its passes, so
    // the component must have unhooked itself while being destroyed.
    rt.GetScene().Destroy(control);
    Frame(3);  // the animator's IK pass must not reach the freed component (sanitizer builds check it)
    SUCCEED();
}

}  // namespace
}  // namespace defender_test
