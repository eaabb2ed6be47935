/*
 * Tests that applying a body definition to an existing physics body carries over its fields, using
 * a table of changes and probes. The first test runs a row twice, with and without its change, so
 * a probe that passes regardless is caught as well as a field that gets lost. The second test
 * piles nearly all the changes into one definition and reads it back, and the third applies a
 * definition to a destroyed body. Probes may add bodies, push the body or step the world, so each
 * run gets a world of its own.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "PhysicsTestContext.h"

namespace engine::test {
namespace {

// An upright capsule in the air, far from the floor, with the default settings.
RigidbodyDef Base() { return {.position = {0.0f, 5.0f, 0.0f}}; }

// The bounds are inclusive, and a NaN on either side gives false, so a broken simulation value
// fails the probe.
bool Near(float a, float b, float tolerance) { return std::abs(a - b) <= tolerance; }

// One row per field of RigidbodyDef: a change of that field, and a probe that sees it in the world's
// behaviour (or its getters where the field is only stored). Every probe must fail on the base definition
// and pass once ApplyDef hands the world the changed one; a field ApplyDef drops fails its row.
struct FieldRow {
    const char* field;
    std::function<void(RigidbodyDef&)> change;
    std::function<bool(PhysicsTestContext&, BodyId)> probe;
};

const FieldRow kFieldRows[] = {
    {"mass", [](RigidbodyDef& d) { d.mass = 4.0f; },
     [](PhysicsTestContext& c, BodyId id) {
         // An impulse of 4 on a mass of 4 gives 4 / 4 = 1 m/s; a body with another mass would end
         // at another speed.
         c.world.AddForce(id, {4.0f, 0.0f, 0.0f}, ForceMode::Impulse);
         c.Run(1);
         return c.world.GetMass(id) == 4.0f && Near(c.world.GetVelocity(id).x, 1.0f, 1e-4f);
     }},
    {"drag", [](RigidbodyDef& d) { d.drag = 2.0f; },
     [](PhysicsTestContext& c, BodyId id) {
         c.world.SetVelocity(id, {1.0f, 0.0f, 0.0f});
         c.Run(1);
         // Drag decays speed exponentially over the 0.02 s step: exp(-2 * 0.02) is about 0.961. An
         // undamped body would still move at 1.
         return Near(c.world.GetVelocity(id).x, std::exp(-2.0f * 0.02f), 1e-4f);
     }},
    {"angularDrag", [](RigidbodyDef& d) { d.angularDrag = 3.0f; },
     [](PhysicsTestContext& c, BodyId id) {
         c.world.SetAngularVelocity(id, {0.0f, 1.0f, 0.0f});
         c.Run(1);
         // Same decay for spin: exp(-3 * 0.02) is about 0.942 of the initial 1 rad/s.
         return Near(c.world.GetAngularVelocity(id).y, std::exp(-3.0f * 0.02f), 1e-3f);
     }},
    {"useGravity", [](RigidbodyDef& d) { d.useGravity = false; },
     [](PhysicsTestContext& c, BodyId id) {
         c.Run(1);
         return c.world.GetVelocity(id).y == 0.0f;
     }},
    {"isKinematic", [](RigidbodyDef& d) { d.isKinematic = true; },
     [](PhysicsTestContext& c, BodyId id) {
         c.Run(1);
         // Exact comparison is meant: a kinematic body does not fall, so its height must not
         // change at all, while the base body drops in the same step.
         return c.world.IsKinematic(id) && c.world.GetPose(id).position.y == 5.0f;
     }},
    {"isStatic", [](RigidbodyDef& d) { d.isStatic = true; },
     [](PhysicsTestContext& c, BodyId id) {
         // Setting a velocity on a static body must have no effect; on the base body it would show
         // up in both velocity and pose.
         c.world.SetVelocity(id, {1.0f, 0.0f, 0.0f});
         c.Run(1);
         return c.world.GetVelocity(id) == glm::vec3(0.0f) && c.world.GetPose(id).position.y == 5.0f;
     }},
    {"interpolation", [](RigidbodyDef& d) { d.interpolation = Interpolation::Interpolate; },
     [](PhysicsTestContext& c, BodyId id) {
         c.Run(1);  // falling: the last two poses differ
         // A factor of 0 asks for the older of the two poses, the starting height of 5. Without
         // interpolation the current, already lower pose comes back.
         return c.world.GetInterpolatedPose(id, 0.0f).position.y == 5.0f;
     }},
    {"collisionDetection", [](RigidbodyDef& d) { d.collisionDetection = CollisionDetection::Continuous; },
     [](PhysicsTestContext& c, BodyId id) {
         // 2 m in one step towards a 10 cm wall 0.45 m away: only the swept test stops the capsule there.
         c.world.CreateBody({.isStatic = true,
                             .position = {0.0f, 5.0f, 1.0f},
                             .collider = {.shape = ColliderShape::Box, .halfExtents = {2.0f, 2.0f, 0.05f}}});
         // 100 m/s over 0.02 s is 2 m, so a discrete step would put the centre at z = 2, clear of
         // the wall at z = 1, without an overlap at either end of the move.
         c.world.SetVelocity(id, {0.0f, 0.0f, 100.0f});
         c.Run(1);
         return c.world.GetPose(id).position.z < 1.0f;
     }},
    {"constraints", [](RigidbodyDef& d) { d.constraints = kFreezePositionX; },
     [](PhysicsTestContext& c, BodyId id) {
         c.world.AddForce(id, {1.0f, 0.0f, 0.0f}, ForceMode::Impulse);
         c.Run(1);
         return c.world.GetVelocity(id).x == 0.0f;
     }},
    {"velocity",
     [](RigidbodyDef& d) {
         // The probe reads the velocity back without a step, because gravity would alter y first.
         // So ApplyDef has to take effect at once, not on the next step.
         d.velocity = {1.0f, 2.0f, 3.0f};
     },
     [](PhysicsTestContext& c, BodyId id) { return c.world.GetVelocity(id) == glm::vec3(1.0f, 2.0f, 3.0f); }},
    {"angularVelocity",
     [](RigidbodyDef& d) {
         d.angularVelocity = {0.5f, 0.0f, 0.0f};
     },
     [](PhysicsTestContext& c, BodyId id) { return c.world.GetAngularVelocity(id) == glm::vec3(0.5f, 0.0f, 0.0f); }},
    {"position",
     [](RigidbodyDef& d) {
         // Read back without a step too, before the body can fall.
         d.position = {3.0f, 5.0f, 1.0f};
     },
     [](PhysicsTestContext& c, BodyId id) { return c.world.GetPose(id).position == glm::vec3(3.0f, 5.0f, 1.0f); }},
    {"rotation", [](RigidbodyDef& d) { d.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)); },
     [](PhysicsTestContext& c, BodyId id) {
         const glm::quat want = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
         // A quaternion and its negative describe the same rotation, hence the absolute value. An
         // unrotated body would give cos(45°), about 0.707.
         return std::abs(glm::dot(c.world.GetPose(id).rotation, want)) > 1.0f - 1e-6f;
     }},
    {"inertiaTensor", [](RigidbodyDef& d) { d.inertiaTensor = glm::vec3(2.0f); },
     [](PhysicsTestContext& c, BodyId id) {
         // An angular impulse of 2 on an inertia of 2 gives 2 / 2 = 1 rad/s about x.
         c.world.AddTorque(id, {2.0f, 0.0f, 0.0f}, ForceMode::Impulse);
         c.Run(1);
         return Near(c.world.GetAngularVelocity(id).x, 1.0f, 0.01f);
     }},
    {"layer", [](RigidbodyDef& d) { d.layer = 5; },
     [](PhysicsTestContext& c, BodyId id) {
         // The ray passes through the body's centre, but its mask holds layer 5 alone, so a body
         // left on another layer is missed. This shows that the change reaches the queries and not
         // just the getter.
         const auto hit = c.world.Raycast({0.0f, 5.0f, -3.0f}, {0.0f, 5.0f, 3.0f}, 1u << 5);
         return c.world.GetLayer(id) == 5 && hit && hit->body == id;
     }},
    {"group", [](RigidbodyDef& d) { d.group = 7; },
     [](PhysicsTestContext& c, BodyId id) {
         // Overlapping bodies of one group without self-collision never touch.
         c.world.SetGroupSelfCollision(7, false);
         // The second body sits 0.3 m away, overlapping the first. In the base run the first is
         // not in group 7, so the pair is reported and the probe returns false, as it should.
         c.world.CreateBody({.useGravity = false, .position = {0.0f, 5.0f, 0.3f}, .group = 7});
         c.Run(1);
         for (const ContactPair& p : c.world.Contacts()) {
             if (p.a == id || p.b == id) return false;
         }
         return true;
     }},
    {"userData", [](RigidbodyDef& d) { d.userData = 42; },
     [](PhysicsTestContext& c, BodyId id) { return c.world.GetUserData(id) == 42; }},
    {"collider", [](RigidbodyDef& d) { d.collider.radius = 0.2f; },
     [](PhysicsTestContext& c, BodyId id) {
         // The ray starts at x = 3 and meets a capsule of radius 0.2 at x = 0.2, a distance of
         // 2.8.
         const auto hit = c.world.Raycast({3.0f, 5.0f, 0.0f}, {-3.0f, 5.0f, 0.0f});
         return c.world.GetCollider(id).radius == 0.2f && hit && Near(hit->distance, 2.8f, 0.01f);
     }},
};

TEST(ApplyDef, EveryFieldOfTheDefinitionReachesTheWorld) {
    for (const FieldRow& row : kFieldRows) {
        for (const bool changed : {false, true}) {
            PhysicsTestContext ctx;
            // The body always starts from the base definition, so a change can reach the world
            // only through ApplyDef below.
            const BodyId id = ctx.world.CreateBody(Base());
            RigidbodyDef def = Base();
            if (changed) row.change(def);
            ctx.world.ApplyDef(id, def);
            EXPECT_EQ(row.probe(ctx, id), changed)
                << row.field
                << (changed ? ": the change does not reach the world" : ": the probe sees a change never made");
        }
    }
}

TEST(ApplyDef, GetDefReadsBackWhatWasApplied) {
    PhysicsTestContext ctx;
    const BodyId id = ctx.world.CreateBody(Base());
    RigidbodyDef def = Base();
    for (const FieldRow& row : kFieldRows) {
        // The changes build up in the same definition, so this also covers the fields in
        // combination. The string_view compares the characters of the name, not the pointers.
        if (std::string_view(row.field) != "isStatic") row.change(def);  // a static body keeps no velocity
    }
    // The comparison below is on whole definitions, so even a last-digit difference from
    // normalising would make them unequal.
    def.rotation = glm::normalize(def.rotation);  // the world keeps rotations normalised
    ctx.world.ApplyDef(id, def);
    EXPECT_TRUE(ctx.world.GetDef(id) == def);
}

TEST(ApplyDef, AStaleHandleIsIgnored) {
    PhysicsTestContext ctx;
    const BodyId id = ctx.world.CreateBody(Base());
    ctx.world.DestroyBody(id);
    ctx.world.ApplyDef(id, {.mass = 3.0f});
    EXPECT_FALSE(ctx.world.IsValid(id));
    // Reading through the stale handle gives a default definition, so the mass of 3 was stored
    // nowhere that this handle can reach.
    EXPECT_EQ(ctx.world.GetDef(id), RigidbodyDef{});
    EXPECT_EQ(ctx.world.BodyCount(), 1u) << "only the floor";
}

}  // namespace
}  // namespace engine::test
