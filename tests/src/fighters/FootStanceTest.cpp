// The foot: target movement and the stance it decides, by the angle of the target seen from the hip.
#include <cmath>

#include "DefenderFigure.h"
#include "engine/ik/BipedIK.h"

namespace defender_test {
namespace {

using FootStance = DefenderFigure;

// Returns (z, y) as seen from the hip: 0 degrees is level in front, 90 straight up, -90 straight
// down. AtAngle(60, 0.6) is about (0.3, 0.52).
glm::vec2 AtAngle(float degrees, float length) {
    return {length * std::cos(glm::radians(degrees)), length * std::sin(glm::radians(degrees))};
}

// Each row puts the foot target somewhere around the hip and states the height it ends at, the
// crouch, and the turns of hip and right leg. All rows run on one figure, which also shows that no
// stance leaks into the next.
TEST_F(FootStance, TheHipAngleDecidesTargetAndStance) {
    struct Case {
        const char* what;
        glm::vec2 offset;  // new target from the hip joint: (z, y)
        float height;      // expected target height above the hip
        float crouch;
        glm::quat hip, rightLeg;
    };
    // The two stances use different axes: a lean turns hip and right leg alike about z, a crouch
    // turns them in opposite directions about x.
    const glm::vec3 z(0, 0, 1), x(1, 0, 0);
    // Targets above the 45 degree line drop to height = z: 0.52 becomes 0.3 at z 0.3, and straight
    // back at z -0.6 gives -0.6. The lean grows with the angle up to 25 degrees, so 10 gives 10 /
    // 25 of 45, which is 18. The crouch is full at -20; -12.5 lies halfway from -5 and gives half.
    // At -170 the target sinks from about -0.139 to -0.211, its z of -0.788 times tan 15.
    const Case cases[] = {
        {"60 deg: onto the 45 deg line, full lean", AtAngle(60, 0.6f), 0.3f, 0.0f, About(-45, z), About(-45, z)},
        {"45 deg: on the line", AtAngle(45, 0.6f), AtAngle(45, 0.6f).y, 0.0f, About(-45, z), About(-45, z)},
        {"25 deg: full lean", AtAngle(25, 0.6f), AtAngle(25, 0.6f).y, 0.0f, About(-45, z), About(-45, z)},
        {"10 deg: part lean", AtAngle(10, 0.6f), AtAngle(10, 0.6f).y, 0.0f, About(-18, z), About(-18, z)},
        {"upper back quarter", {-0.4f, 0.4f}, -0.4f, 0.0f, About(-45, z), About(-45, z)},
        {"straight back", {-0.6f, 0.0f}, -0.6f, 0.0f, About(-45, z), About(-45, z)},
        {"-20 deg: full crouch", AtAngle(-20, 0.8f), AtAngle(-20, 0.8f).y, 0.35f, About(30, x), About(-30, x)},
        {"-27.5 deg: half", AtAngle(-27.5f, 0.8f), AtAngle(-27.5f, 0.8f).y, 0.175f, About(15, x), About(-15, x)},
        {"-12.5 deg: half", AtAngle(-12.5f, 0.8f), AtAngle(-12.5f, 0.8f).y, 0.175f, About(15, x), About(-15, x)},
        {"-5 deg: none", AtAngle(-5, 0.8f), AtAngle(-5, 0.8f).y, 0.0f, kIdentity, kIdentity},
        {"level in front", {0.8f, 0.0f}, 0.0f, 0.0f, kIdentity, kIdentity},
        {"-20 deg within 0.5 of the hip", AtAngle(-20, 0.45f), AtAngle(-20, 0.45f).y, 0.0f, kIdentity, kIdentity},
        {"straight down", {0.0f, -0.8f}, -0.8f, 0.0f, kIdentity, kIdentity},
        {"below -90", AtAngle(-100, 0.8f), AtAngle(-100, 0.8f).y, 0.0f, kIdentity, kIdentity},
        {"-162: kept", AtAngle(-162, 0.8f), AtAngle(-162, 0.8f).y, 0.0f, kIdentity, kIdentity},
        {"-170: onto the -165 line", AtAngle(-170, 0.8f), AtAngle(-170, 0.8f).x * 0.2679493f, 0.0f, kIdentity,
         kIdentity},
        {"on the hip", {0.0f, 0.0f}, 0.0f, 0.0f, kIdentity, kIdentity},
    };
    control->BeginMoveBodyBone(HumanoidBone::LeftFoot, true);
    // A copy taken after the pick, so every row is measured from the same hip position, even while
    // the stance changes.
    const glm::vec3 h = control->leftUpperLegPos;
    for (const Case& c : cases) {
        // Leftovers that each foot event must clear: it decides the whole stance anew.
        control->stoopLegAngle = {40, 0, 0};
        control->roleStandRotate = About(5, {0, 1, 0});
        control->roleStandCenter = {0, 0.3f, 0};
        control->stoopHipAngle = About(7, {0, 1, 0});
        // Start half-way and drag the rest, so the movement itself counts.
        const float startX = 0.123f;
        // For 60 degrees the target starts near (0.15, 0.26) and the drag adds as much again. The
        // sideways 0.123 is there to show that a drag leaves x alone.
        control->leftFootIK.Get()->transform().SetPosition(h + glm::vec3(startX, c.offset.y * 0.5f, c.offset.x * 0.5f));
        // Pixels() reads the target's position, so it must follow the placement above.
        control->MoveRoleBodyBone(Pixels(control->leftFootIK.Get(), c.offset * 0.5f));
        const glm::vec3 target = NodePos(control->leftFootIK.Get());
        EXPECT_NEAR(target.x, h.x + startX, 1e-5f) << c.what << ": the foot keeps its x";
        EXPECT_NEAR(target.z - h.z, c.offset.x, 1e-4f) << c.what;
        EXPECT_NEAR(target.y - h.y, c.height, 1e-4f) << c.what;
        EXPECT_NEAR(control->roleStandCenter.y, c.crouch, 1e-4f) << c.what;
        ExpectSameRotation(control->stoopHipAngle, c.hip, 0.05f, c.what);
        ExpectSameRotation(control->stoopRightLegAngle, c.rightLeg, 0.05f, c.what);
        // Compared exactly, because the leftover has to be reset and not merely become small.
        EXPECT_EQ(control->stoopLegAngle, glm::vec3(0.0f)) << c.what;
        ExpectSameRotation(control->roleStandRotate, kIdentity, 0.05f, c.what);
    }
}

// The target is placed by hand at a full-crouch angle, and a drag of zero must still yield the
// crouch of 0.35. The stance thus depends on where the target is, not on how far it moved.
TEST_F(FootStance, ZeroMoveKeepsTheTargetButDecidesTheStanceAgain) {
    control->BeginMoveBodyBone(HumanoidBone::LeftFoot, true);
    const glm::vec2 offset = AtAngle(-20, 0.8f);
    control->leftFootIK.Get()->transform().SetPosition(control->leftUpperLegPos + glm::vec3(0, offset.y, offset.x));
    const glm::vec3 target = NodePos(control->leftFootIK.Get());
    control->roleStandCenter = {0, 0.0f, 0};
    control->MoveRoleBodyBone({0.0f, 0.0f});
    // Exact equality: a zero drag must not even add a rounding error.
    EXPECT_EQ(NodePos(control->leftFootIK.Get()), target);
    EXPECT_NEAR(control->roleStandCenter.y, 0.35f, 1e-4f);
}

// The drags build on one another, each starting where the last one left the target. They arrive in
// full, so none of them runs into the angle limits.
TEST_F(FootStance, DraggingTheFootMovesItsTargetAndTheFootFollows) {
    const glm::vec2 drags[] = {{0.15f, 0.1f}, {0.1f, 0.05f}, {-0.05f, 0.1f}};
    control->BeginMoveBodyBone(HumanoidBone::LeftFoot, true);
    for (glm::vec2 drag : drags) {
        const glm::vec3 before = NodePos(control->leftFootIK.Get());
        control->MoveRoleBodyBone(Pixels(control->leftFootIK.Get(), drag));
        ExpectNear(NodePos(control->leftFootIK.Get()), before + glm::vec3(0, drag.y, drag.x), 1e-4f, "target");
        // Sets the weight to full by hand in every round, so that one frame is enough to bring the
        // foot to its target.
        control->weightBone = 1.0f;
        Frame();
        // Dragging a foot must not switch on the IK of the hand.
        EXPECT_EQ(animator->ik.GetIKPositionWeight(IKGoal::LeftHand), 0.0f);
        // The solved foot gets a wider tolerance, 0.01, than the target's 0.0001, which is only
        // moved and not solved.
        ExpectNear(BonePos(HumanoidBone::LeftFoot), NodePos(control->leftFootIK.Get()), 0.01f, "foot");
    }
}

}  // namespace
}  // namespace defender_test
