/*
 * Checks the contacts the physics world reports between ragdolls, and the collision rule tied to a
 * ragdoll's group. The first test presses two figures together and compares each reported pair
 * with the muscles, user data and capsule surfaces it should belong to. The second destroys a
 * ragdoll and shows that two plain bodies in its old group collide normally.
 */
#include <algorithm>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "TestFigure.h"

namespace engine::test {
namespace {

// Distance from a point to the surface of a body's capsule (negative inside).
float CapsuleDistance(const PhysicsWorld& world, BodyId body, glm::vec3 point) {
    // Finds the closest point on the capsule's core segment and subtracts the radius. The height
    // includes both caps: height 1.0 and radius 0.2 give a half segment of 0.3, and a point 0.5 m
    // out sideways from the centre is 0.3 m from the surface. The height must exceed twice the
    // radius, or d is zero and the division gives NaN.
    const ColliderDef c = world.GetCollider(body);
    const Pose pose = world.GetPose(body);
    glm::vec3 axis(0.0f);
    axis[c.direction] = 1.0f;
    const glm::vec3 centre = pose.position + pose.rotation * c.centre;
    const glm::vec3 half = pose.rotation * axis * (0.5f * c.height - c.radius);
    const glm::vec3 d = centre + half - (centre - half);
    const float t = std::clamp(glm::dot(point - (centre - half), d) / glm::dot(d, d), 0.0f, 1.0f);
    return glm::length(point - (centre - half + d * t)) - c.radius;
}

TEST(RagdollContact, TwoFiguresPressedTogetherReportEveryStepWithTheRightBodiesAndPoints) {
    FigureScene scene;
    const glm::quat facingBack = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    // Chest targets end up 0.2 m apart, 6 cm closer than the capsules allow: the pins press them together.
    const int a = scene.AddFigure({{0, 0, 0.0f}, {1, 0, 0, 0}});
    const int b = scene.AddFigure({{0, 0, 0.5f}, facingBack});
    // The figures start 0.5 m apart, clear of each other, and each walks 0.15 m; building them at
    // the final 0.2 m would start them overlapping.
    for (int i = 0; i < 25; ++i) {  // walk the roots together over half a second
        scene.figures[0].root.position.z += 0.15f / 25.0f;
        scene.figures[1].root.position.z -= 0.15f / 25.0f;
        scene.Step();
    }
    const Ragdoll& ra = *scene.figures[size_t(a)].ragdoll;
    const Ragdoll& rb = *scene.figures[size_t(b)].ragdoll;
    int pairsSeen = 0;
    for (int step = 0; step < 150; ++step) {
        scene.Step();
        int crossPairs = 0;
        const auto contacts = scene.world.Contacts();
        for (size_t k = 0; k < contacts.size(); ++k) {
            const ContactPair& p = contacts[k];
            if (k > 0) {
                // Strictly less, so the list must be sorted by body pair and hold no pair twice.
                EXPECT_LT(std::tie(contacts[k - 1].a, contacts[k - 1].b), std::tie(p.a, p.b));
            }
            if (p.a == scene.floor || p.b == scene.floor) continue;
            // Expects figure a's body first in each pair. Two bones of the same figure would fail
            // one of the two lookups.
            const int ma = ra.MuscleOfBody(p.a), mb = rb.MuscleOfBody(p.b);
            ASSERT_GE(ma, 0) << "a fighter's own bones never touch";
            ASSERT_GE(mb, 0);
            // AddFigure numbers user data as group * 100 + muscle, so figure a counts from 100 and
            // figure b from 200.
            EXPECT_EQ(p.userDataA, 100u + uint64_t(ma));
            EXPECT_EQ(p.userDataB, 200u + uint64_t(mb));
            for (const ContactPoint& point : p.points) {
                EXPECT_NEAR(CapsuleDistance(scene.world, p.a, point.point), 0.0f, 0.02f);
                EXPECT_NEAR(CapsuleDistance(scene.world, p.b, point.point), 0.0f, 0.02f);
                EXPECT_LT(point.normal.z, 0.0f) << "b stands in front of a: the normal points from b back to a";
            }
            ++crossPairs;
        }
        EXPECT_GT(crossPairs, 0) << "step " << step;
        pairsSeen += crossPairs;
    }
    EXPECT_EQ(ra.State(), RagdollState::Puppet);
    EXPECT_EQ(rb.State(), RagdollState::Puppet);
    std::printf("pressed: %.1f touching bone pairs per step\n", double(pairsSeen) / 150.0);
}

TEST(RagdollContact, AGonesRagdollLeavesNoSelfCollisionRuleForItsGroup) {
    // The world outlives every fighter: a rule left per ragdoll built would pile up level after level.
    FigureScene scene({.gravity = {0, 0, 0}});
    const int f = scene.AddFigure({.position = {0, 1, 0}});
    const uint32_t group = static_cast<uint32_t>(f + 1);
    // The figure's entry stays in the list with a null ragdoll, so from here only the world may be
    // stepped; scene.Step would dereference it.
    scene.figures[size_t(f)].ragdoll.reset();
    const auto make = [&](float x) {
        return scene.world.CreateBody(
            {.position = {x, 3, 5}, .group = group, .collider = {.radius = 0.2f, .height = 1.0f}});
    };
    make(0.0f);
    // With radii of 0.2 m, centres 0.3 m apart overlap. If the group's rule were still in force,
    // this body would stay at x = 0.3.
    const BodyId b = make(0.3f);
    for (int i = 0; i < 10; ++i) scene.world.Step();
    EXPECT_GT(scene.world.GetPose(b).position.x, 0.31f) << "two bodies of the group push each other apart again";
}

}  // namespace
}  // namespace engine::test
