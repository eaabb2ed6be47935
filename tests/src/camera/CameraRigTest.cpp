/*
 * Tests the camera rig in a bare runtime: the handle that moves the camera, the follow target it
 * watches and the camera that projects points to the screen. Most tests bind the target with
 * ResetCamera, set a camera state and step frames, then compare positions. ResetCamera comes first
 * because it links target and handle and leaves the state at NONE, so a test wanting another state
 * sets it afterwards.
 */
#include <gtest/gtest.h>

#include "camera/CameraFollow.h"
#include "camera/CameraHandle.h"
#include "camera/CameraRig.h"
#include "camera/MainCamera.h"
#include "content/stages/CameraRigValues.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Screen.h"
#include "support/FreshContext.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Builds a new rig from the content values for every test, so changes to distances or smoothing do
// not carry over.
class CameraFixture : public ::testing::Test {
protected:
    testsupport::FreshContext fresh;  // first: everything below runs in it

    CameraFixture() { rig = BuildCameraRig(rt.GetScene(), content::CameraRigValues()); }
    glm::vec3 CameraPos() const { return rig.handle->transform().Position(); }
    glm::vec3 LookPos() const { return rig.follow->transform().Position(); }

    engine::Runtime rt;
    CameraRig rig;
};

TEST_F(CameraFixture, ResetPutsTheCameraAtItsOffsetAimedAtTheTarget) {
    rig.handle->ResetCamera(rig.follow);
    EXPECT_EQ(rig.handle->cameraState, CameraState::NONE);
    EXPECT_EQ(rig.follow->cameraHandle.Get(), rig.handle);
    EXPECT_NEAR(glm::distance(CameraPos(), LookPos()), rig.handle->distanceLength, 1e-4);
    glm::vec3 toTarget = glm::normalize(LookPos() - CameraPos());
    // The dot product of two unit vectors is the cosine of the angle between them; above 0.9999
    // means less than one degree off.
    EXPECT_GT(glm::dot(rig.handle->transform().Forward(), toTarget), 0.9999f);
}

TEST_F(CameraFixture, ResetWithoutTargetFreezesTheCamera) {
    rig.handle->transform().SetPosition({1, 2, 3});
    rig.handle->ResetCamera(nullptr);
    // Normal is the state that follows the target, so staying put here is due to the missing
    // target and not to an idle state.
    rig.handle->cameraState = CameraState::Normal;
    glm::quat before = rig.handle->transform().Rotation();
    for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
    EXPECT_EQ(CameraPos(), glm::vec3(1, 2, 3));
    EXPECT_EQ(rig.handle->transform().Rotation(), before);
}

TEST_F(CameraFixture, OffsetDirectionComesFromTheDistancesAndSizeFromTheLength) {
    rig.handle->ResetCamera(rig.follow);
    struct Case {
        float back, up, right, length;
        glm::vec3 want;  // in the target's own axes: right, up, forward
    };
    // In the last row (back 3, right 4) has length 5, so it scales by 10 / 5 to right 8 and
    // forward -6. All distances zero must give a zero offset and not a division by zero.
    const Case cases[] = {{0, 0, -1, 4.5f, {-4.5f, 0, 0}},
                          {5, 7, -1, 4.5f, {}},
                          {0, 0, 0, 4.5f, {0, 0, 0}},
                          {3, 0, 4, 10.0f, {8.0f, 0, -6.0f}}};
    for (const Case& c : cases) {
        rig.handle->distanceBack = c.back;
        rig.handle->distanceUp = c.up;
        rig.handle->distanceRight = c.right;
        rig.handle->distanceLength = c.length;
        rig.handle->UpdateDistance();
        glm::vec3 local = rig.follow->transform().InverseTransformDirection(rig.handle->targetDistance);
        // For the mixed row only the length is checked; its empty want is never compared.
        if (c.back == 5) {
            EXPECT_NEAR(glm::length(local), 4.5f, 1e-4);
            continue;
        }
        EXPECT_NEAR(glm::distance(local, c.want), 0.0f, 1e-4) << c.back << " " << c.up << " " << c.right;
    }
}

TEST_F(CameraFixture, HelpSwingEndsInASideViewWithForwardToTheRight) {
    rig.handle->ResetCamera(rig.follow);
    rig.handle->cameraState = CameraState::Normal;
    rig.handle->AdjustCameraLength(0, 0, -1, 4.5f, 2.0f);
    // Six seconds leave the swing and the smoothed follow time to settle.
    for (int i = 0; i < 60 * 6; ++i) rt.Frame(kFrame);
    EXPECT_FLOAT_EQ(rig.handle->distanceLength, 4.5f);
    // Right is -1 and the other distances are 0, so the camera ends 4.5 to the target's left,
    // looking along its right axis.
    glm::vec3 want = LookPos() - rig.follow->transform().Right() * 4.5f;
    EXPECT_NEAR(glm::distance(CameraPos(), want), 0.0f, 0.01f);
    // The side view shows the defender (origin) left of the attacker (z = 1.5).
    glm::vec3 defender = rig.camera->WorldToScreenPoint({0, 1, 0});
    glm::vec3 attacker = rig.camera->WorldToScreenPoint({0, 1, 1.5f});
    EXPECT_LT(defender.x, attacker.x);
    EXPECT_GT(defender.x, 0.0f);
    EXPECT_LT(attacker.x, 1080.0f);
}

TEST_F(CameraFixture, NormalFollowLandsExactlyWhenTheFactorReachesOne) {
    rig.handle->ResetCamera(rig.follow);
    rig.handle->cameraState = CameraState::Normal;
    // At 60 frames per second the factor is 100 / 60, about 1.67. It must be capped at 1, or the
    // camera would overshoot; hence the exact comparison below.
    rig.handle->smooth = 100.0f;  // dt * smooth > 1
    rig.follow->transform().SetPosition({2, 1, 2});
    rt.Frame(kFrame);
    EXPECT_EQ(CameraPos(), rig.handle->targetPosition);
}

TEST_F(CameraFixture, NoneStateFacesWorldForwardWithThePitchToTheTarget) {
    rig.handle->ResetCamera(rig.follow);
    rt.Frame(kFrame);
    glm::vec3 f = rig.handle->transform().Forward();
    EXPECT_NEAR(f.x, 0.0f, 1e-4);
    EXPECT_GT(f.z, 0.0f);
}

TEST_F(CameraFixture, AddSpeedRampsAndHandsOverToNormal) {
    rig.handle->ResetCamera(rig.follow);
    rig.handle->SetAddSpeedToPos(0.09f, 2.0f);
    rig.handle->smooth = 3.0f;
    // A target this far off keeps the camera from arriving during the first frame, so the ramp can
    // be read.
    rig.follow->transform().SetPosition({0, 1, 20});
    rig.handle->UpdateDistance();
    rt.Frame(kFrame);
    // One frame covers 1/1200 of the 20 s ramp, which lifts the speed from 0.09 to about 0.0916.
    EXPECT_NEAR(rig.handle->AddSpeedMin, 0.09f + (2.0f - 0.09f) * (kFrame / 20.0f), 1e-6);
    // Gives up after 30 simulated seconds so that a missing hand-over fails the test and does not
    // hang it.
    for (int i = 0; i < 60 * 30 && rig.handle->cameraState != CameraState::Normal; ++i) rt.Frame(kFrame);
    EXPECT_EQ(rig.handle->cameraState, CameraState::Normal);

    rig.handle->SetAddSpeedToPos(0.5f);
    rt.Frame(kFrame);
    EXPECT_FLOAT_EQ(rig.handle->AddSpeedMin, 0.5f) << "no ramp with AddSpeedMax -1";
}

TEST_F(CameraFixture, ProjectionRoundTripsAndDeltasMatchPixels) {
    rig.handle->ResetCamera(rig.follow);
    const glm::vec3 points[] = {{0, 1, 0}, {0.3f, 0.2f, 1.5f}, {-0.5f, 1.8f, 0.7f}};
    for (const glm::vec3& w : points) {
        glm::vec3 s = rig.camera->WorldToScreenPoint(w);
        EXPECT_GT(s.z, 0.0f);
        // The z of a screen point is its depth, and without it the way back to the world would be
        // ambiguous.
        EXPECT_NEAR(glm::distance(rig.camera->ScreenToWorldPoint(s), w), 0.0f, 1e-4);
        // The move is made at the depth of w, since the same pixel distance covers more world
        // space farther away.
        glm::vec3 moved = w + rig.camera->ScreenDeltaToWorld({30, -20}, w);
        glm::vec3 s2 = rig.camera->WorldToScreenPoint(moved);
        EXPECT_NEAR(s2.x - s.x, 30.0f, 0.5f);
        EXPECT_NEAR(s2.y - s.y, -20.0f, 0.5f);
        ScreenRay ray = rig.camera->ScreenPointToRay({s.x, s.y});
        glm::vec3 toW = glm::normalize(w - ray.origin);
        EXPECT_GT(glm::dot(ray.direction, toW), 0.99999f);
    }
    // The screen centre is straight ahead.
    glm::vec3 ahead = rig.handle->transform().Position() + rig.handle->transform().Forward() * 3.0f;
    glm::vec3 c = rig.camera->WorldToScreenPoint(ahead);
    // The centre of a screen 1080 wide and 1920 high, with the depth equal to the 3 units walked
    // along the forward axis.
    EXPECT_NEAR(c.x, 540.0f, 1e-2);
    EXPECT_NEAR(c.y, 960.0f, 1e-2);
    EXPECT_NEAR(c.z, 3.0f, 1e-4);
    EXPECT_EQ(MainCamera::Main(), rig.camera);
}

}  // namespace
