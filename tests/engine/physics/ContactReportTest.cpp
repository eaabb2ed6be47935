/*
 * Checks the list of touching body pairs that the physics world offers after a step: its contents,
 * its order and how it reacts to destroyed, filtered or disabled bodies. Capsules are put on or
 * above the context's floor, or overlapped in mid-air without gravity, and the world is stepped
 * before the list is read. The order matters to callers that need repeatable results, so it is
 * compared from step to step.
 */
#include <gtest/gtest.h>

#include "PhysicsTestContext.h"

namespace engine::test {
namespace {

TEST(ContactReport, RestingCapsuleTouchesTheFloorEveryStepWithPointsAlongItsUnderside) {
    PhysicsTestContext ctx;
    const BodyId capsule = ctx.Capsule({0.5f, 0.0f, -0.5f});
    ctx.world.SetUserData(capsule, 77);
    // Lets the capsule settle first, so the loop sees steady resting contact.
    ctx.Run(20);
    for (int step = 0; step < 50; ++step) {
        ctx.world.Step();
        const auto contacts = ctx.world.Contacts();
        ASSERT_EQ(contacts.size(), 1u) << "step " << step;
        const ContactPair& pair = contacts[0];
        EXPECT_EQ(pair.a, ctx.floor);  // created first, so the smaller id
        EXPECT_EQ(pair.b, capsule);
        EXPECT_EQ(pair.userDataA, 1u);
        EXPECT_EQ(pair.userDataB, 77u);
        ASSERT_FALSE(pair.points.empty());
        for (const ContactPoint& p : pair.points) {
            EXPECT_LE(p.separation, 1e-4f);
            EXPECT_NEAR(p.point.x, 0.5f, 0.21f);  // anywhere under the straight part (0.4 m long)
            EXPECT_NEAR(p.point.y, 0.0f, 0.01f);
            EXPECT_NEAR(p.point.z, -0.5f, 0.02f);
            // -0.99 allows a tilt of about 8 degrees from straight down.
            EXPECT_LT(p.normal.y, -0.99f);  // from b (capsule) toward a (floor)
        }
    }
}

TEST(ContactReport, OrderIsSortedByBodyIdsAndStableAcrossSteps) {
    PhysicsTestContext ctx;
    std::vector<BodyId> capsules;
    // Created in a shuffled x order so creation order and space order differ.
    for (float x : {2.0f, -1.0f, 0.5f, -2.5f, 1.2f}) capsules.push_back(ctx.Capsule({x, 0.01f, 0}));
    const BodyId floating = ctx.Capsule({0, 3, 0});
    ctx.world.SetUseGravity(floating, false);
    ctx.Run(25);
    std::vector<std::pair<BodyId, BodyId>> first;
    for (int step = 0; step < 30; ++step) {
        ctx.world.Step();
        std::vector<std::pair<BodyId, BodyId>> order;
        for (const ContactPair& p : ctx.world.Contacts()) {
            EXPECT_LT(p.a, p.b);
            EXPECT_NE(p.b, floating);  // nothing for a body that touches nothing
            order.emplace_back(p.a, p.b);
        }
        // Pairs compare by first id, then second. The floor is the first body in the resting
        // pairs, so the capsule ids decide the order here.
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        ASSERT_EQ(order.size(), capsules.size());
        if (step == 0) first = order;
        EXPECT_EQ(order, first);
    }
}

TEST(ContactReport, DestroyedBodiesVanishAtOnceAndStayGone) {
    PhysicsTestContext ctx;
    const BodyId a = ctx.Capsule({0, 0, 0});
    const BodyId b = ctx.Capsule({1, 0, 0});
    ctx.Run(10);
    ASSERT_EQ(ctx.world.Contacts().size(), 2u);
    ctx.world.DestroyBody(a);
    // No step runs in between, so DestroyBody itself has to remove the pair.
    ASSERT_EQ(ctx.world.Contacts().size(), 1u);
    EXPECT_EQ(ctx.world.Contacts()[0].b, b);
    const BodyId c = ctx.Capsule({-1, 0, 0});  // reuses a's slot with a new generation
    EXPECT_EQ(c.index, a.index);
    for (int i = 0; i < 5; ++i) {
        ctx.world.Step();
        for (const ContactPair& p : ctx.world.Contacts()) {
            // The new body shares a's index, so this holds only because handles also compare the
            // generation.
            EXPECT_NE(p.a, a);
            EXPECT_NE(p.b, a);
            EXPECT_TRUE(ctx.world.IsValid(p.a) && ctx.world.IsValid(p.b));
        }
    }
    EXPECT_EQ(ctx.world.Contacts().size(), 2u);
}

TEST(ContactReport, FilteredPairsAndDisabledCollidersReportNothing) {
    PhysicsTestContext ctx({.gravity = {0, 0, 0}});
    const auto make = [&](float x, int layer) {
        return ctx.world.CreateBody(
            {.position = {x, 2, 0}, .layer = layer, .collider = {.radius = 0.2f, .height = 1.0f}});
    };
    const BodyId a = make(0.0f, 2);
    // Two radii of 0.2 add up to 0.4, so at 0.35 apart the capsules overlap by 0.05.
    const BodyId b = make(0.35f, 3);
    ctx.Run(1);
    EXPECT_EQ(ctx.world.Contacts().size(), 1u);
    ctx.world.SetLayerCollision(2, 3, false);
    ctx.Run(1);
    EXPECT_TRUE(ctx.world.Contacts().empty());
    // The layers may collide again before the collider is switched off, so the empty list that
    // follows is due to the collider alone.
    ctx.world.SetLayerCollision(2, 3, true);
    ctx.world.SetColliderEnabled(a, false);
    ctx.Run(1);
    EXPECT_TRUE(ctx.world.Contacts().empty());
    ctx.world.SetColliderEnabled(a, true);
    // Contact may have pushed the bodies apart, so b is moved back to a clear overlap.
    ctx.world.SetPose(b, {{0.3f, 2, 0}, {1, 0, 0, 0}});
    ctx.Run(1);
    EXPECT_EQ(ctx.world.Contacts().size(), 1u);
}

}  // namespace
}  // namespace engine::test
