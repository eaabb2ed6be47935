/*
 * Tests joints between bodies, or between a body and a fixed point: angular limits, angle signs,
 * motors, and what happens to contacts and handles when a joint or body goes away. Most tests
 * switch gravity off, drive the joint with a torque or motor reapplied before each step, and then
 * read joint angles or velocities. Angles are in degrees and are indexed by joint axis: 0 for the
 * twist, 1 and 2 for the two swings. Motor speeds are in radians per second.
 */
#include <gtest/gtest.h>

#include "PhysicsTestContext.h"

namespace engine::test {
namespace {

// A rod hanging from a fixed anchor at (0, 2, 0), its transform origin at the anchor.
struct Pendulum {
    // Takes a definition that holds just the axes and limits and fills in the rod itself. The
    // world is kept by reference, so it must outlive the pendulum; the tests declare their context
    // first for that.
    explicit Pendulum(PhysicsWorld& w, const JointDef& limits) : world(w) {
        // The collider hangs 0.25 below the origin and is 0.5 long, so the rod runs from the
        // anchor at y = 2 down to y = 1.5.
        rod = world.CreateBody({.mass = 1.0f,
                                .angularDrag = 0.0f,
                                .position = {0, 2, 0},
                                .collider = {.centre = {0, -0.25f, 0}, .radius = 0.05f, .height = 0.5f}});
        JointDef def = limits;
        def.body = rod;
        joint = world.CreateJoint(def);
    }
    PhysicsWorld& world;
    BodyId rod;
    JointId joint;
};

TEST(Joint, AngularLimitsHoldUnderLargeTorques) {
    struct Case {
        glm::vec3 torque;  // world torque, N·m
        int axis;          // joint axis the torque turns
        float limit;       // degrees
    };
    // Joint frame: x = twist along the rod (-y world), z = hinge (world z), y = z × x (world x).
    for (const Case& c : {Case{{0, 0, 30}, 2, 40.0f}, Case{{0, 0, -30}, 2, 40.0f}, Case{{30, 0, 0}, 1, 20.0f},
                          Case{{0, 5, 0}, 0, 15.0f}}) {
        PhysicsTestContext ctx({.gravity = {0, 0, 0}});
        Pendulum p(ctx.world, {.axis = {0, -1, 0},
                               .secondaryAxis = {0, 0, 1},
                               .angularLow = {-15, -20, -40},
                               .angularHigh = {15, 20, 40}});
        float worst = 0.0f;
        for (int i = 0; i < 100; ++i) {
            // Reapplied before every step to keep pressing the rod against its stop for the whole
            // run.
            ctx.world.AddTorque(p.rod, c.torque);
            ctx.world.Step();
            // Tracks the largest angle over the run, so a brief overshoot counts too. The absolute
            // value lets the positive and negative hinge torques share one check.
            worst = std::max(worst, std::abs(ctx.world.GetJointAngles(p.joint)[c.axis]));
        }
        // For a 40 degree limit the peak must lie between 38 and 43. The lower bound stops the
        // test from passing with a rod that barely moved.
        EXPECT_GT(worst, c.limit - 2.0f) << "axis " << c.axis;  // it did reach the limit
        EXPECT_LT(worst, c.limit + 3.0f) << "axis " << c.axis;
        // The anchor stays put: a ball joint.
        EXPECT_LT(glm::length(ctx.world.GetPose(p.rod).position - glm::vec3(0, 2, 0)), 0.01f);
    }
}

TEST(Joint, PositiveAnglesTurnTheChildPositivelyAboutEachAxis) {
    // Frame: x = (0,-1,0), z = (0,0,1), y = z × x = (1,0,0); asymmetric limits catch a flipped sign.
    struct Case {
        glm::vec3 spin;
        int axis;
        float limit;
    };
    for (const Case& c : {Case{{0, -1, 0}, 0, 10.0f}, Case{{1, 0, 0}, 1, 20.0f}, Case{{0, 0, 1}, 2, 30.0f}}) {
        PhysicsTestContext ctx({.gravity = {0, 0, 0}});
        Pendulum p(
            ctx.world,
            {.axis = {0, -1, 0}, .secondaryAxis = {0, 0, 1}, .angularLow = {-2, -2, -2}, .angularHigh = {10, 20, 30}});
        for (int i = 0; i < 50; ++i) {
            ctx.world.AddTorque(p.rod, c.spin * 2.0f);
            ctx.world.Step();
        }
        // With the wrong sign the joint would stop near -2 instead of 10, 20 or 30, far outside
        // the tolerance of 2.
        EXPECT_NEAR(ctx.world.GetJointAngles(p.joint)[c.axis], c.limit, 2.0f) << "axis " << c.axis;
    }
}

TEST(Joint, MotorDrivesTheRelativeAngularVelocity) {
    PhysicsTestContext ctx({.gravity = {0, 0, 0}});
    const BodyId parent =
        ctx.world.CreateBody({.mass = 5.0f, .position = {0, 2, 0}, .collider = {.radius = 0.1f, .height = 0.5f}});
    // The child's origin is at y = 1.75, the bottom end of the parent's 0.5 m capsule, and the
    // joint connects them there.
    const BodyId child =
        ctx.world.CreateBody({.mass = 1.0f,
                              .angularDrag = 0.0f,
                              .position = {0, 1.75f, 0},
                              .collider = {.centre = {0, -0.25f, 0}, .radius = 0.05f, .height = 0.5f}});
    // Low lies above high on each axis, so no angle fits between them, and the motor must still
    // turn freely. Ten steps of 0.02 s at 1 rad/s already cover about 11 degrees.
    const JointId joint = ctx.world.CreateJoint({.body = child,
                                                 .connectedBody = parent,
                                                 .axis = {0, -1, 0},
                                                 .secondaryAxis = {0, 0, 1},
                                                 .angularLow = {1, 1, 1},
                                                 .angularHigh = {-1, -1, -1},
                                                 .angularMotors = true});
    for (const glm::vec3 wanted : {glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, -1, 0)}) {
        for (int i = 0; i < 10; ++i) {
            // The target is set again before each step, so a change of direction takes effect from
            // the first step of the next round.
            ctx.world.SetAngularMotor(joint, wanted, 50.0f);
            ctx.world.Step();
        }
        // The parent is free to move and is pushed back by the motor, so only the difference of
        // the two velocities can match the request.
        const glm::vec3 relative = ctx.world.GetAngularVelocity(child) - ctx.world.GetAngularVelocity(parent);
        EXPECT_LT(glm::length(relative - wanted), 0.05f) << wanted.x << wanted.y << wanted.z;
    }
}

TEST(Joint, MotorsStopAtTheLimitsAtAnySpeed) {
    // A driven joint leaves its limit rows out while far from the stops; they must be back in time.
    for (const float speed : {1.0f, 6.0f, 20.0f}) {
        PhysicsTestContext ctx({.gravity = {0, 0, 0}});
        const BodyId parent =
            ctx.world.CreateBody({.mass = 50.0f, .position = {0, 2, 0}, .collider = {.radius = 0.1f, .height = 0.5f}});
        const BodyId child =
            ctx.world.CreateBody({.mass = 1.0f,
                                  .angularDrag = 0.0f,
                                  .position = {0, 1.75f, 0},
                                  .collider = {.centre = {0, -0.25f, 0}, .radius = 0.05f, .height = 0.5f}});
        const JointId joint = ctx.world.CreateJoint({.body = child,
                                                     .connectedBody = parent,
                                                     .axis = {0, -1, 0},
                                                     .secondaryAxis = {0, 0, 1},
                                                     .angularLow = {-10, -10, -30},
                                                     .angularHigh = {10, 10, 45},
                                                     .angularMotors = true});
        for (const float sign : {1.0f, -1.0f}) {
            const float stop = sign > 0 ? 45.0f : -30.0f;
            float furthest = 0.0f;
            // At 1 rad/s, 150 steps of 0.02 s allow about 172 degrees, enough for the 75 degree
            // trip from the upper stop to the lower one.
            for (int i = 0; i < 150; ++i) {
                ctx.world.SetAngularMotor(joint, {0, 0, sign * speed}, 200.0f);
                ctx.world.Step();
                // Multiplying by the sign makes travel toward the current stop positive. On the
                // way back the angle starts at about 45, which counts as -45 and so does not
                // disturb the maximum.
                furthest = std::max(furthest, sign * ctx.world.GetJointAngles(joint).z);
            }
            EXPECT_NEAR(ctx.world.GetJointAngles(joint).z, stop, 2.0f) << "speed " << speed << " sign " << sign;
            // The overshoot bound is 45 + 3 = 48 going up and 30 + 3 = 33 going down, measured at
            // the worst step and not just at the end.
            EXPECT_LT(furthest, sign * stop + 3.0f) << "speed " << speed << " sign " << sign;
        }
    }
}

TEST(Joint, JointedBodiesNeverTouchAndDieWithTheirBody) {
    PhysicsTestContext ctx({.gravity = {0, 0, 0}});
    const BodyId a = ctx.world.CreateBody({.position = {0, 2, 0}, .collider = {.radius = 0.2f, .height = 1.0f}});
    // With radii of 0.2 and centres 0.1 apart the capsules overlap deeply, so contacts would
    // appear and push them apart if the joint did not suppress them.
    const BodyId b = ctx.world.CreateBody({.position = {0.1f, 2, 0}, .collider = {.radius = 0.2f, .height = 1.0f}});
    const JointId joint = ctx.world.CreateJoint({.body = b, .connectedBody = a});
    ctx.Run(5);
    EXPECT_TRUE(ctx.world.Contacts().empty());
    // The offset at the time of creation is what the joint holds, so b stays where it was placed.
    EXPECT_NEAR(ctx.world.GetPose(b).position.x, 0.1f, 1e-4f);
    ctx.world.DestroyBody(a);
    // Destroying either body takes the joint with it, but the other body lives on, as the last
    // check shows.
    EXPECT_FALSE(ctx.world.IsValid(joint));
    ctx.world.DestroyJoint(joint);  // stale: ignored
    ctx.Run(2);
    EXPECT_TRUE(ctx.world.IsValid(b));
}

TEST(Joint, DestroyingAJointLetsTheBodiesTouchAgain) {
    PhysicsTestContext ctx({.gravity = {0, 0, 0}});
    const BodyId a = ctx.world.CreateBody({.position = {0, 2, 0}, .collider = {.radius = 0.2f, .height = 1.0f}});
    const BodyId b = ctx.world.CreateBody({.position = {0.3f, 2, 0}, .collider = {.radius = 0.2f, .height = 1.0f}});
    // The linear axes are left free, so it is the joint's existence, not a locked position, that
    // has to keep the contact away.
    const JointId joint = ctx.world.CreateJoint({.body = b, .connectedBody = a, .linearLocked = false});
    ctx.Run(2);
    EXPECT_TRUE(ctx.world.Contacts().empty());
    ctx.world.DestroyJoint(joint);
    ctx.Run(1);
    ASSERT_EQ(ctx.world.Contacts().size(), 1u);
    ctx.Run(20);
    // Once they collide, the capsules are pushed from 0.3 apart to about the sum of their radii,
    // 0.4; the bound allows 0.01 of remaining overlap.
    EXPECT_GT(ctx.world.GetPose(b).position.x - ctx.world.GetPose(a).position.x, 0.39f);
}

}  // namespace
}  // namespace engine::test
