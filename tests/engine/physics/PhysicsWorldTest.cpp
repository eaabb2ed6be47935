/*
 * Drives a rigid-body world through its public calls: bodies are created, the world is stepped at
 * a fixed 0.02 s, and poses, velocities, contacts and ray hits are read back. No world is shared
 * between tests, and each one already holds the static floor, which counts as a body and is there
 * to land on. Step counts turn into simulated time at 50 steps a second. Tests that measure
 * forces, overlap or interpolation switch gravity off, so that falling does not enter their
 * numbers.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "PhysicsTestContext.h"

namespace engine::test {
namespace {

TEST(PhysicsWorld, LyingCapsuleFallsAndRestsOnTheFloor) {
    PhysicsTestContext ctx;
    const BodyId capsule = ctx.world.CreateBody(
        {.mass = 2.0f, .position = {0, 1, 0}, .collider = {.radius = 0.1f, .height = 0.8f, .direction = 0}});
    // 150 steps are 3 s. The lowest point starts at 1 - 0.1 = 0.9 m, a fall of about 0.43 s, so
    // the remaining time is for settling.
    ctx.Run(150);
    // Lying along x, the capsule rests with its centre one radius above the floor's top face at y
    // = 0, hence 0.1.
    EXPECT_NEAR(ctx.world.GetPose(capsule).position.y, 0.1f, 0.01f);
    EXPECT_LT(glm::length(ctx.world.GetVelocity(capsule)), 0.02f);
    EXPECT_LT(glm::length(ctx.world.GetAngularVelocity(capsule)), 0.05f);
}

TEST(PhysicsWorld, HandlesReadInvalidAfterDestroyAndSlotsGetNewGenerations) {
    PhysicsTestContext ctx;
    const BodyId a = ctx.Capsule({0, 0, 0});
    EXPECT_TRUE(ctx.world.IsValid(a));
    // The floor is one of the two.
    EXPECT_EQ(ctx.world.BodyCount(), 2u);
    ctx.world.DestroyBody(a);
    EXPECT_FALSE(ctx.world.IsValid(a));
    EXPECT_EQ(ctx.world.BodyCount(), 1u);
    ctx.world.DestroyBody(a);  // a stale handle is ignored
    ctx.world.AddForce(a, {0, 100, 0});
    // Reading through a stale handle gives zero instead of failing.
    EXPECT_EQ(ctx.world.GetMass(a), 0.0f);
    const BodyId b = ctx.Capsule({1, 0, 0});
    // The new body takes the freed slot, so the index alone cannot tell it from the old one; only
    // the generation keeps a stale handle from reaching it.
    EXPECT_EQ(b.index, a.index);
    EXPECT_NE(b.generation, a.generation);
    EXPECT_FALSE(ctx.world.IsValid(a));
    EXPECT_TRUE(ctx.world.IsValid(b));
    EXPECT_FALSE(ctx.world.IsValid(BodyId{}));
}

TEST(PhysicsWorld, LayerMatrixDecidesWhoFallsThroughTheFloor) {
    struct Case {
        int bodyLayer;
        bool ignoreFloor;
        bool restsOnFloor;
    };
    // Layer 3 runs both ways to show that the matrix entry decides, not the layer number. Layer 31
    // tries the last bit of a 32-bit mask.
    for (const Case& c : {Case{0, false, true}, Case{3, true, false}, Case{3, false, true}, Case{31, true, false}}) {
        PhysicsTestContext ctx;
        ctx.world.SetLayer(ctx.floor, 8);
        if (c.ignoreFloor) ctx.world.SetLayerCollision(c.bodyLayer, 8, false);
        // The pair is set as (body, 8) and read as (8, body): the matrix must be symmetric.
        EXPECT_EQ(ctx.world.GetLayerCollision(8, c.bodyLayer), !c.ignoreFloor);
        const BodyId body = ctx.world.CreateBody(
            {.position = {0, 0.5f, 0}, .layer = c.bodyLayer, .collider = {.radius = 0.1f, .height = 0.4f}});
        ctx.Run(60);
        // 60 steps are 1.2 s, in which a free fall covers about 7 m. A body that passes the floor
        // is therefore far below 0.1, and one that is held stays above it.
        EXPECT_EQ(ctx.world.GetPose(body).position.y > 0.1f, c.restsOnFloor) << "layer " << c.bodyLayer;
    }
}

TEST(PhysicsWorld, GroupWithoutSelfCollisionStillTouchesOtherGroups) {
    // Without gravity, sideways movement can only come from the overlaps set up below.
    PhysicsTestContext ctx({.gravity = {0, 0, 0}});
    ctx.world.SetGroupSelfCollision(7, false);
    const auto make = [&](float x, uint32_t group) {
        return ctx.world.CreateBody(
            {.position = {x, 2, 0}, .group = group, .collider = {.radius = 0.2f, .height = 1.0f}});
    };
    const BodyId a = make(0.0f, 7);
    const BodyId b = make(0.3f, 7);   // overlaps a, same group: ignored
    // With radii of 0.2, bodies touch when closer than 0.4. Both b and c are 0.3 from a, but 0.6
    // from each other, so a is the only body either can meet.
    const BodyId c = make(-0.3f, 9);  // overlaps a, other group: pushed apart
    ctx.Run(10);
    // c pushes a towards b, deepening their overlap, yet b must not move because group 7 ignores
    // itself.
    EXPECT_NEAR(ctx.world.GetPose(b).position.x, 0.3f, 1e-3f);
    EXPECT_LT(ctx.world.GetPose(c).position.x, -0.31f);
    (void)a;
}

TEST(PhysicsWorld, KinematicBodyPushesDynamicAndReportsItsVelocity) {
    PhysicsTestContext ctx;
    const BodyId pusher = ctx.world.CreateBody(
        {.isKinematic = true, .position = {-1, 0.3f, 0}, .collider = {.radius = 0.2f, .height = 0.6f}});
    const BodyId box =
        ctx.world.CreateBody({.mass = 1.0f,
                              .position = {0, 0.2f, 0},
                              .collider = {.shape = ColliderShape::Box, .halfExtents = glm::vec3(0.2f)}});
    glm::vec3 pusherVelocity{0.0f};
    for (int i = 0; i < 100; ++i) {
        const Pose p = ctx.world.GetPose(pusher);
        // The target is taken from the current pose and reached in the next Step, which derives
        // the velocity from the distance: 0.02 m / 0.02 s = 1 m/s.
        ctx.world.MoveKinematic(pusher, {p.position + glm::vec3(0.02f, 0, 0), p.rotation});  // 1 m/s
        ctx.world.Step();
        // Sampled before contact: the pusher's front starts at -0.8 and the box's near face is at
        // -0.2, so at 0.02 m a step they meet after about 30 steps.
        if (i == 10) pusherVelocity = ctx.world.GetVelocity(pusher);
    }
    EXPECT_NEAR(pusherVelocity.x, 1.0f, 0.05f);
    // 100 moves of 0.02 m from -1 end at 1. The box in the way must not slow a kinematic body.
    EXPECT_NEAR(ctx.world.GetPose(pusher).position.x, 1.0f, 1e-3f);
    EXPECT_GT(ctx.world.GetPose(box).position.x, 1.1f);  // shoved ahead of the pusher
}

TEST(PhysicsWorld, FreezeConstraintsHoldAxesAgainstForces) {
    PhysicsTestContext ctx({.gravity = {0, 0, 0}});
    // The flags combine as bits and leave y as the only free axis.
    const BodyId body = ctx.world.CreateBody({.constraints = kFreezePositionX | kFreezePositionZ | kFreezeRotation,
                                              .position = {0, 2, 0},
                                              .collider = {.radius = 0.1f, .height = 0.5f}});
    for (int i = 0; i < 50; ++i) {
        // The point lies (0.1, 0.2, 0) off the body's centre, so the force also carries a torque
        // of (-2, 1, -1) about it. Without the rotation freeze the body would start to spin.
        ctx.world.AddForceAtPosition(body, {10, 10, -10}, {0.1f, 2.2f, 0});
        ctx.world.Step();
    }
    const Pose pose = ctx.world.GetPose(body);
    EXPECT_NEAR(pose.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(pose.position.z, 0.0f, 1e-5f);
    EXPECT_GT(pose.position.y, 3.0f);
    // q and -q are the same rotation, so the sign of w is dropped; a magnitude of 1 means no
    // rotation at all.
    EXPECT_NEAR(std::abs(pose.rotation.w), 1.0f, 1e-5f);
}

TEST(PhysicsWorld, ForceModesGiveTheSameVelocityChangeForAnySubstepCount) {
    // A force has to act over the whole step however it is divided: with 4 substeps of 0.005 s it
    // adds 0.025 m/s in each, 0.1 in all. An impulse or velocity change has to count once, not
    // once per substep.
    for (int substeps : {1, 2, 4}) {
        PhysicsTestContext ctx({.gravity = {0, 0, 0}, .substeps = substeps});
        const auto make = [&](float z) {
            return ctx.world.CreateBody({.mass = 2.0f,
                                         .angularDrag = 0.0f,
                                         .position = {0, 2, z},
                                         .collider = {.radius = 0.1f, .height = 0.4f}});
        };
        // The bodies stand 1 m apart in z, too far to touch, so each velocity comes from its own
        // call alone.
        const BodyId force = make(0), accel = make(1), impulse = make(2), dv = make(3);
        ctx.world.AddForce(force, {10, 0, 0}, ForceMode::Force);          // 10 N · 0.02 s / 2 kg = 0.1 m/s
        ctx.world.AddForce(accel, {5, 0, 0}, ForceMode::Acceleration);    // 5 · 0.02 = 0.1 m/s
        ctx.world.AddForce(impulse, {0.2f, 0, 0}, ForceMode::Impulse);    // 0.2 / 2 = 0.1 m/s
        ctx.world.AddForce(dv, {0.1f, 0, 0}, ForceMode::VelocityChange);  // 0.1 m/s
        ctx.world.Step();
        for (BodyId id : {force, accel, impulse, dv}) {
            EXPECT_NEAR(ctx.world.GetVelocity(id).x, 0.1f, 1e-4f) << "substeps " << substeps;
        }
    }
}

TEST(PhysicsWorld, GravityDragAndUseGravity) {
    PhysicsTestContext ctx;
    const BodyId floating = ctx.world.CreateBody(
        {.useGravity = false, .position = {0, 3, 0}, .collider = {.radius = 0.1f, .height = 0.4f}});
    const BodyId dragged = ctx.world.CreateBody({.drag = 1.0f,
                                                 .useGravity = false,
                                                 .velocity = {1, 0, 0},
                                                 .position = {2, 3, 0},
                                                 .collider = {.radius = 0.1f, .height = 0.4f}});
    const BodyId falling = ctx.world.CreateBody({.position = {-2, 3, 0}, .collider = {.radius = 0.1f, .height = 0.4f}});
    ctx.Run(25);  // 0.5 s
    EXPECT_NEAR(ctx.world.GetPose(floating).position.y, 3.0f, 1e-5f);
    // Drag of 1 per second shrinks the speed exponentially: after 0.5 s, 1 m/s is down to about
    // 0.61.
    EXPECT_NEAR(ctx.world.GetVelocity(dragged).x, std::exp(-0.5f), 0.01f);
    // The body has dropped only about 1.2 m from y = 3, so it is still in free fall and the floor
    // has not affected its speed.
    EXPECT_NEAR(ctx.world.GetVelocity(falling).y, -9.81f * 0.5f, 0.05f);
}

TEST(PhysicsWorld, TriggersOverlapWithoutPushing) {
    PhysicsTestContext ctx;
    const BodyId trigger = ctx.world.CreateBody(
        {.isStatic = true,
         .position = {0, 0.5f, 0},
         .collider = {.shape = ColliderShape::Box, .halfExtents = glm::vec3(0.5f), .isTrigger = true}});
    // The ball starts at the centre of the trigger box, which spans y = 0 to 1. At rest on the
    // floor it is still inside, so the overlap is there to report after the last step.
    const BodyId ball = ctx.world.CreateBody({.position = {0, 0.5f, 0}, .collider = {.radius = 0.1f, .height = 0.2f}});
    ctx.Run(60);
    EXPECT_NEAR(ctx.world.GetPose(ball).position.y, 0.1f, 0.01f);  // fell through the trigger onto the floor
    bool sawTrigger = false;
    for (const ContactPair& p : ctx.world.Contacts()) {
        // The trigger may be either side of the pair, so both are compared.
        if (p.a == trigger || p.b == trigger) sawTrigger = p.isTrigger;
    }
    EXPECT_TRUE(sawTrigger);
}

TEST(PhysicsWorld, ColliderCentreIsTheCentreOfMassAndCanMove) {
    PhysicsTestContext ctx({.gravity = {0, 0, 0}});
    const BodyId body = ctx.world.CreateBody(
        {.position = {0, 2, 0}, .collider = {.centre = {0, 1, 0}, .radius = 0.2f, .height = 1.0f}});
    // The centre of mass is the body position plus the collider's centre: 2 + 1 = 3.
    EXPECT_NEAR(ctx.world.GetCentreOfMass(body).y, 3.0f, 1e-5f);
    ctx.world.SetCollider(body, {.centre = {0, 0.5f, 0}, .radius = 0.2f, .height = 1.0f});
    // Swapping the collider moves the centre of mass to 2 + 0.5, while the pose stays where it
    // was.
    EXPECT_NEAR(ctx.world.GetPose(body).position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(ctx.world.GetCentreOfMass(body).y, 2.5f, 1e-5f);
    ctx.Run(5);
    // Stepping must not shift the pose either, as it would if the old centre offset were still
    // used to get from the centre of mass back to the position.
    EXPECT_NEAR(ctx.world.GetPose(body).position.y, 2.0f, 1e-5f);
}

TEST(PhysicsWorld, RaycastFindsTheNearestBodyOnTheMaskedLayers) {
    PhysicsTestContext ctx;
    const BodyId post = ctx.world.CreateBody({.isStatic = true,
                                              .position = {0, 1, 0},
                                              .layer = 4,
                                              .userData = 42,
                                              .collider = {.radius = 0.2f, .height = 2.0f}});
    // The ray is given by its two end points, not by a direction. It meets the post's surface one
    // radius before the axis, at x = -0.2, which is 1.8 m from the start.
    const auto hit = ctx.world.Raycast({-2, 1, 0}, {2, 1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, post);
    EXPECT_EQ(hit->userData, 42u);
    EXPECT_NEAR(hit->point.x, -0.2f, 1e-3f);
    EXPECT_NEAR(hit->distance, 1.8f, 1e-3f);
    // The mask has every layer but the post's. At y = 1 the ray passes above the floor, so nothing
    // is left to hit.
    EXPECT_FALSE(ctx.world.Raycast({-2, 1, 0}, {2, 1, 0}, ~(1u << 4)));
    const auto down = ctx.world.Raycast({3, 1, 0}, {3, -1, 0});
    ASSERT_TRUE(down);
    EXPECT_EQ(down->body, ctx.floor);
}

TEST(PhysicsWorld, InterpolatedPoseBlendsTheLastTwoSteps) {
    PhysicsTestContext ctx({.gravity = {0, 0, 0}});
    const BodyId body = ctx.world.CreateBody({.interpolation = Interpolation::Interpolate,
                                              .velocity = {1, 0, 0},
                                              .position = {0, 2, 0},
                                              .collider = {.radius = 0.1f, .height = 0.4f}});
    ctx.Run(2);
    // At 1 m/s the last two steps end at x = 0.02 and 0.04. A factor of 0.5 gives 0.03 between
    // them, and 1 gives the newest pose.
    EXPECT_NEAR(ctx.world.GetInterpolatedPose(body, 0.5f).position.x, 0.03f, 1e-4f);
    EXPECT_NEAR(ctx.world.GetInterpolatedPose(body, 1.0f).position.x, 0.04f, 1e-4f);
}

}  // namespace
}  // namespace engine::test
