/*
 * Checks onlooker figures in two ways: the fixture builds figures in a running scene, and a plain
 * test hands spheres straight to a camera view. Figures advance in fixed steps of 1/60 s and are
 * read through their animator, seen flag and active flag. Visibility passes are called by hand
 * with a chosen camera, so each pass happens exactly where the test puts it. Each fixture test
 * runs one frame after building, before it reads or changes a figure.
 */
#include <gtest/gtest.h>

#include <set>

#include "content/stages/OnlookerFigure.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/runtime/Runtime.h"
#include "fighters/LookSpeed.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class LookSpeedTest : public ::testing::Test {
protected:
    LookSpeed* MakeOnlooker(glm::vec3 position) {
        engine::GameObject* root = content::BuildOnlooker(rt.GetScene(), nullptr, {.position = position});
        return root->GetComponent<LookSpeed>();
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so 0.55 s gives 33 frames even if the
        // division lands just under 33.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) rt.Frame(kFrame);
    }
    // A camera at `position` looking at `target`.
    static LookSpeed::CameraView View(glm::vec3 position, glm::vec3 target) {
        return {.position = position, .rotation = engine::LookRotation(target - position)};
    }

    engine::Runtime rt;
};

TEST_F(LookSpeedTest, CheersWithinHalfASecondAtRandomSpeeds) {
    std::vector<LookSpeed*> looks;
    for (int i = 0; i < 6; ++i) looks.push_back(MakeOnlooker({-3.0f, 0.0f, static_cast<float>(i)}));
    rt.Frame(kFrame);
    std::set<float> speeds;
    for (LookSpeed* look : looks) {
        const float speed = look->roleAnimator->GetAnimator().GetSpeed();
        EXPECT_GE(speed, 0.75f);
        EXPECT_LE(speed, 1.0f);
        speeds.insert(speed);
        EXPECT_TRUE(look->roleAnimator->GetAnimator().GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    }
    // The set merges equal speeds, so at least four of the six must differ; one speed shared by
    // the whole row fails.
    EXPECT_GT(speeds.size(), 3u);

    Run(0.55f);  // the delay is at most 0.5 s, then the trigger is read on the next animator update
    for (LookSpeed* look : looks) {
        const engine::Animator& animator = look->roleAnimator->GetAnimator();
        // The check may fall inside the blend, when Idle is still current and Cheer is only the
        // next state.
        const bool cheering = animator.GetCurrentAnimatorStateInfo(0).IsName("Cheer") ||
                              animator.GetNextAnimatorStateInfo(0).IsName("Cheer");
        EXPECT_TRUE(cheering);
        EXPECT_GE(animator.GetSpeed(), 0.75f);
        EXPECT_LE(animator.GetSpeed(), 1.0f);
    }
}

TEST_F(LookSpeedTest, HidesOnceSeenAndThenOutOfView) {
    LookSpeed* look = MakeOnlooker({-3.0f, 0.0f, 0.0f});
    // Behind the first camera, which looks along -x from x = 4.5; for the second it is 25.5 ahead
    // but 40 to the side.
    LookSpeed* unseen = MakeOnlooker({30.0f, 0.0f, 40.0f});
    rt.Frame(kFrame);
    const auto towards = View({4.5f, 0.9f, 0.0f}, {0.0f, 0.9f, 0.0f});
    const auto away = View({4.5f, 0.9f, 0.0f}, {9.0f, 0.9f, 0.0f});

    LookSpeed::UpdateVisibility(towards);
    EXPECT_TRUE(look->WasSeen());
    EXPECT_TRUE(look->gameObject().activeSelf());
    EXPECT_FALSE(unseen->WasSeen());

    // The order matters: the pass above marks the figure as seen, and only that mark lets this one
    // switch it off.
    LookSpeed::UpdateVisibility(away);
    EXPECT_FALSE(look->gameObject().activeSelf());   // left the view: hidden
    EXPECT_TRUE(unseen->gameObject().activeSelf());  // never seen: nothing left
    Run(0.6f);                                       // its routine may still end; nothing breaks
}

TEST_F(LookSpeedTest, DestroyedBeforeTheDelayNeverCalls) {
    LookSpeed* look = MakeOnlooker({-3.0f, 0.0f, 0.0f});
    rt.Frame(kFrame);
    rt.GetScene().Destroy(&look->gameObject());
    Run(0.7f);
    // The list is static and outlives a test, so destroyed figures have to take themselves out of
    // it.
    EXPECT_TRUE(LookSpeed::All().empty());
}

TEST(LookSpeedView, SeesSpheresInsideTheFrustumOnly) {
    const LookSpeed::CameraView view{
        .position = {0, 0, 0}, .rotation = glm::quat(1, 0, 0, 0), .verticalFov = 60.0f, .aspect = 0.5f};
    // At depth 10 the half height is 5.77 and the half width 2.89.
    struct Case {
        glm::vec3 centre;
        float radius;
        bool seen;
    };
    // At x = 3.2 the centre is about 0.3 outside the side plane, so radius 0.1 stays out and 0.5
    // reaches in. Likewise a sphere centred 1 behind the camera counts only once its radius
    // carries it in front. The last case shows there is a far limit as well.
    const Case cases[] = {
        {{0, 0, 10}, 0.1f, true},    {{2.8f, 0, 10}, 0.0f, true}, {{3.2f, 0, 10}, 0.1f, false},
        {{3.2f, 0, 10}, 0.5f, true}, {{0, 5.6f, 10}, 0.0f, true}, {{0, -6.0f, 10}, 0.1f, false},
        {{0, 0, -1}, 0.5f, false},   {{0, 0, -1}, 1.5f, true},    {{0, 0, 300}, 1.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.Sees(c.centre, c.radius), c.seen) << c.centre.x << "," << c.centre.y << "," << c.centre.z;
}

}  // namespace
