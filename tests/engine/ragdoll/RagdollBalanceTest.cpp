/*
 * Hits a standing humanoid ragdoll in different ways and checks whether and when it falls, gets up
 * and regains its balance. BalanceScene turns the ragdoll's events into timestamps; a test deals
 * its hit, runs the scene and compares the stamps with the time of the hit, along with body
 * heights and the ragdoll's state. Two further tests build and destroy ragdolls without
 * BalanceScene.
 */
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "TestFigure.h"

namespace engine::test {
namespace {

// One standing figure facing +z with its balance events recorded (times in seconds since the scene began).
struct BalanceScene {
    // The handlers capture this, so a scene must stay at the address where it was built. Each
    // handler overwrites its stamp, so a second fall would replace the time of the first. The
    // closing half second lets the figure settle before a test hits it.
    BalanceScene() {
        figure = scene.AddFigure({});
        engine::Ragdoll& r = Doll();
        r.events.onLostBalance = [this] { lostAt = scene.time; };
        r.events.onGetUp = [this](bool frontUp) {
            getUpAt = scene.time;
            wasFrontUp = frontUp;
            // Like the game, stand the animated root where the body lies.
            scene.figures[0].root = Doll().GetUpRootPose();
        };
        r.events.onRegainedBalance = [this] { regainedAt = scene.time; };
        Run(0.5f);
    }
    engine::Ragdoll& Doll() { return *scene.figures[0].ragdoll; }
    void Run(float seconds) {
        // Rounded because the quotient can land just below a whole number: 0.5 / 0.02 might give
        // 24.999, and truncation would drop a step.
        const int steps = int(std::lround(seconds / scene.world.FixedStep()));
        for (int i = 0; i < steps; ++i) {
            scene.figures[0].local = Motion::Idle(scene.time, &scene.figures[0].hipsShift);
            scene.Step();
        }
    }
    glm::vec3 Chest() { return scene.world.GetCentreOfMass(Doll().MuscleBody(kHumanoidChest)); }
    glm::vec3 Hips() { return scene.world.GetCentreOfMass(Doll().MuscleBody(kHumanoidHips)); }

    FigureScene scene;
    int figure = -1;
    // -1 means the event has not fired. Settling takes scene time to about 0.5 before the first
    // hit, so the sign alone separates "never" from a real time.
    float lostAt = -1.0f, getUpAt = -1.0f, regainedAt = -1.0f;
    bool wasFrontUp = false;
};

// The hard hit of the fight (unpin 120, 400 N on every muscle): it fells a fighter standing at ease.
constexpr float kHardUnpin = 120.0f;
constexpr float kHardForce = 400.0f;

TEST(RagdollBalance, AHardHitTowardItsBackFellsItAndItGetsUpAgain) {
    BalanceScene b;
    const float hitAt = b.scene.time;
    b.scene.HitAll(b.figure, kHardUnpin, {0, 0, -kHardForce}, b.Chest());
    b.Run(1.0f);
    EXPECT_GT(b.lostAt, 0.0f);
    EXPECT_LT(b.lostAt - hitAt, 0.6f);
    b.Run(7.0f);
    // Fatal on purpose: with the stamp still at -1, the differences below would be about -1.5 and
    // slip under their upper limits.
    ASSERT_GT(b.getUpAt, 0.0f);
    EXPECT_TRUE(b.wasFrontUp);  // pushed backwards: lies on its back
    ASSERT_GT(b.regainedAt, 0.0f);
    std::printf("fell after %.2f s, get-up started %.2f s and balance regained %.2f s after the hit\n",
                b.lostAt - hitAt, b.getUpAt - hitAt, b.regainedAt - hitAt);
    RecordProperty("getup_regained_s", std::to_string(b.regainedAt - hitAt));
    EXPECT_LT(b.regainedAt - hitAt, 6.0f);
    EXPECT_EQ(b.Doll().State(), RagdollState::Puppet);
    // The skeleton's chest bone stands at 0.95 + 0.1 + 0.2 = 1.25 m, while DeadStaysDown expects a
    // lying chest below 0.4 m.
    EXPECT_GT(b.Chest().y, 1.2f);  // standing again
}

TEST(RagdollBalance, ABlockPushMovesItBackWithoutFellingIt) {
    BalanceScene b;
    const float startZ = b.Hips().z;
    float furthest = 0.0f;
    // Three times the unpin of the hard hit but under a third of its force, so the result is a
    // shove and not a fall.
    b.scene.HitAll(b.figure, 360.0f, {0, 0, -120.0f}, b.Chest());
    for (int i = 0; i < 100; ++i) {
        b.Run(0.02f);
        // Backwards is -z, so a positive value is a push back. The root target stays put and the
        // hips may return to it, hence the peak over 2 s and not the final position.
        furthest = std::max(furthest, startZ - b.Hips().z);
    }
    std::printf("block push moved the hips back %.1f cm\n", furthest * 100.0f);
    EXPECT_LT(b.lostAt, 0.0f);
    EXPECT_GT(furthest, 0.03f);  // a visible push
    EXPECT_EQ(b.Doll().State(), RagdollState::Puppet);
}

// The fight code deals the attacker the same hit in a block and in a counter. The attacker is braced
// while it attacks, and a counter's attacker is knocked out first: the block pushes it back and leaves it
// standing, the counter fells it.
TEST(RagdollBalance, TheSameHitOnlyFellsAKnockedOutFighter) {
    struct Case {
        glm::vec3 direction;  // unit, figure faces +z
        bool knockedOut;
    };
    const glm::vec3 back{0, 0, -1};
    const glm::vec3 backLeft = glm::normalize(glm::vec3(-0.6f, 0, -1));
    // Directions are normalised so that each case gets the same 400 N in total; this one splits
    // into about 149 N up and 371 N back.
    const glm::vec3 backUp = glm::normalize(glm::vec3(0, 0.4f, -1));
    for (const Case& c : {Case{back, false}, Case{backLeft, false}, Case{backUp, false}, Case{back, true},
                          Case{backLeft, true}, Case{backUp, true}}) {
        BalanceScene b;
        // Braced in both halves of the table, which leaves the knocked-out flag as the only
        // difference between a pair of cases.
        b.Doll().SetBraced(true);
        b.Doll().SetKnockedOut(c.knockedOut);
        EXPECT_EQ(b.Doll().IsKnockedOut(), c.knockedOut);
        const glm::vec3 start = b.Hips();
        const float hitAt = b.scene.time;
        b.scene.HitAll(b.figure, 120.0f, c.direction * 400.0f, b.Chest());
        float pushed = 0.0f;
        for (int i = 0; i < 100; ++i) {  // 2 s
            b.Run(0.02f);
            glm::vec3 moved = b.Hips() - start;
            // Only horizontal travel counts, so a dip of the hips is not taken for a push.
            moved.y = 0.0f;
            pushed = std::max(pushed, glm::length(moved));
        }
        const std::string label = std::string(c.knockedOut ? "knocked out" : "on guard") + " dir " +
                                  std::to_string(c.direction.x) + "," + std::to_string(c.direction.y);
        if (c.knockedOut) {
            // A fatal failure leaves the whole test, so the cases after this one do not run; the
            // label says which case stopped it.
            ASSERT_GT(b.lostAt, 0.0f) << label;
            EXPECT_LT(b.lostAt - hitAt, 0.5f) << label;
        } else {
            std::printf("block hit pushed the hips back %.1f cm\n", pushed * 100.0f);
            EXPECT_LT(b.lostAt, 0.0f) << label;
            EXPECT_EQ(b.Doll().State(), RagdollState::Puppet) << label;
            EXPECT_GT(pushed, 0.05f) << label;
            EXPECT_GT(b.Chest().y, 1.2f) << label;
        }
    }
}

TEST(RagdollBalance, DeadStaysDown) {
    BalanceScene b;
    // Replaces the handler that BalanceScene installed, so lostAt stays -1 here and must not be
    // checked. Death is set from inside the event, at the moment balance goes.
    b.Doll().events.onLostBalance = [&] { b.Doll().SetDead(); };
    b.scene.HitAll(b.figure, kHardUnpin, {0, 0, -kHardForce}, b.Chest());
    // As long as the 1 s and 7 s runs in which a living figure falls and stands up again, so a
    // get-up would have had time to show.
    b.Run(8.0f);
    EXPECT_EQ(b.Doll().State(), RagdollState::Dead);
    EXPECT_LT(b.getUpAt, 0.0f);
    EXPECT_LT(b.Chest().y, 0.4f);
    EXPECT_LT(b.Hips().y, 0.4f);
    EXPECT_TRUE(b.scene.AllInside({0, 1, 0}, 5.0f));
}

TEST(RagdollBalance, BrokenHitsAndTargetsAreIgnored) {
    BalanceScene b;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each of these calls spoils one argument and keeps the others valid, so every check is
    // exercised alone. The indices -1 and kHumanoidMuscleCount lie just outside the valid range at
    // either end.
    b.Doll().Hit(kHumanoidChest, nan, {0, 0, -400}, b.Chest());
    b.Doll().Hit(kHumanoidChest, 120, {nan, 0, 0}, b.Chest());
    b.Doll().Hit(kHumanoidChest, 120, {0, 0, -400}, {0, std::numeric_limits<float>::infinity(), 0});
    b.Doll().Hit(-1, 120, {0, 0, -400}, b.Chest());
    b.Doll().Hit(kHumanoidMuscleCount, 120, {0, 0, -400}, b.Chest());
    std::vector<Pose> broken(kHumanoidMuscleCount, Pose{{nan, 0, 0}, {1, 0, 0, 0}});
    // Step passes good targets again before the next FixedUpdate, so the run shows that nothing of
    // the NaN poses lingers in the ragdoll.
    b.Doll().SetTargetPoses(broken, 0.02f);
    b.Run(1.0f);
    EXPECT_EQ(b.Doll().State(), RagdollState::Puppet);
    EXPECT_LT(b.scene.FollowError(b.figure).worst, 0.05f);
}

TEST(RagdollBalance, InitiateRejectsBadDefinitionsAndBuildNeedsIt) {
    PhysicsWorld world;
    {
        Ragdoll r(world, RagdollDef{});
        EXPECT_FALSE(r.Initiate());
        EXPECT_FALSE(r.Build());
    }
    RagdollDef def = MakeHumanoidRagdollDef();
    // Muscles must be listed with each parent before its children; walking the list once in index
    // order depends on it.
    def.muscles[3].parent = 7;  // parent after child
    Ragdoll bad(world, def);
    EXPECT_FALSE(bad.Initiate());
    Ragdoll good(world, MakeHumanoidRagdollDef());
    EXPECT_FALSE(good.Build());  // phase 1 first
    EXPECT_TRUE(good.Initiate());
    // The world is shared with the two rejected ragdolls above, so a count of zero also shows that
    // they left no bodies behind.
    EXPECT_EQ(world.BodyCount(), 0u);  // phase 1 creates nothing
    EXPECT_TRUE(good.Build());
    EXPECT_EQ(world.BodyCount(), size_t(kHumanoidMuscleCount));
    EXPECT_EQ(good.FindMuscle("DEF.spine.01"), int(kHumanoidChest));
    EXPECT_EQ(good.FindMuscle("DEF.neck"), -1);
    // The hips are the root muscle, with no parent to be joined to.
    EXPECT_FALSE(good.MuscleJoint(kHumanoidHips).IsSet());
    EXPECT_TRUE(world.IsValid(good.MuscleJoint(kHumanoidHandR)));
    EXPECT_EQ(good.MuscleOfBody(good.MuscleBody(kHumanoidFootL)), int(kHumanoidFootL));
    // 55 and 66 are arbitrary handles; the test only asks that they read back unchanged.
    good.SetTargetRoot(55);
    good.SetMuscleTarget(kHumanoidHead, 66);
    EXPECT_EQ(good.TargetRoot(), 55u);
    EXPECT_EQ(good.MuscleTarget(kHumanoidHead), 66u);
}

TEST(RagdollBalance, DestroyingTheRagdollRemovesItsBodies) {
    FigureScene scene;
    scene.AddFigure({});
    // Copied out first, because the ragdoll can no longer be asked for it once the figures are
    // cleared.
    const BodyId hand = scene.figures[0].ragdoll->MuscleBody(kHumanoidHandL);
    EXPECT_TRUE(scene.world.IsValid(hand));
    scene.figures.clear();
    EXPECT_FALSE(scene.world.IsValid(hand));
    EXPECT_EQ(scene.world.BodyCount(), 1u);  // the floor
}

}  // namespace
}  // namespace engine::test
