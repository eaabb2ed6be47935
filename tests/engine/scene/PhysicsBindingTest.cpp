/*
 * Checks that scene objects and the bodies bound to them in the physics world stay in step. Small
 * scenes of one or two capsules are advanced frame by frame or changed through ApplyDef, and the
 * outcome is read back from transforms, from a contact-logging component or from the world itself.
 * Both directions are covered: simulated motion reaches the objects, and poses or definitions set
 * on objects reach the bodies.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/scene/PhysicsScene.h"
#include "engine/scene/Rigidbody.h"
#include "support/SceneFigure.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// Stores the world's step count with each report, so a test can tell one report in each of two
// steps from two reports in the same step. It needs a current PhysicsScene whenever a report
// arrives.
struct ContactLog : Component {
    struct Entry {
        int step;
        GameObject* other;
        size_t points;
    };
    std::vector<Entry> entries;
    void OnCollisionStay(const Collision& c) override {
        entries.push_back({static_cast<int>(PhysicsScene::Current()->World().StepCount()), c.other, c.points.size()});
    }
};

GameObject* Capsule(Runtime& rt, const char* name, glm::vec3 at, bool kinematic, bool gravity = true) {
    GameObject* go = rt.GetScene().CreateGameObject(name);
    go->transform().SetPosition(at);
    go->AddComponent<CapsuleCollider>([](CapsuleCollider& c) {
        c.def.radius = 0.1f;
        // The height includes the rounded ends: upright on the floor, the centre is expected at
        // 0.6 / 2 = 0.3.
        c.def.height = 0.6f;
    });
    go->AddComponent<Rigidbody>([&](Rigidbody& r) {
        r.def.mass = 2;
        r.def.isKinematic = kinematic;
        r.def.useGravity = gravity;
    });
    return go;
}

}  // namespace

TEST(PhysicsBinding, DynamicBodiesMoveTheirObjectsAndRestOnTheFloor) {
    Runtime rt;
    testsupport::MakeFloor(rt);
    GameObject* box = Capsule(rt, "capsule", {0, 1.0f, 0}, false);
    for (int i = 0; i < 120; ++i) rt.Frame(kFrame);
    EXPECT_NEAR(box->transform().Position().y, 0.3f, 0.02f) << "a 0.6 m upright capsule rests on y = 0";
}

TEST(PhysicsBinding, ContactsReachComponentsOnBothObjectsOncePerStep) {
    Runtime rt;
    GameObject* mover = Capsule(rt, "mover", {-1, 1, 0}, true, false);
    GameObject* target = Capsule(rt, "target", {0.15f, 1, 0}, false, false);  // two kinematic bodies never touch
    auto* moverLog = mover->AddComponent<ContactLog>();
    auto* targetLog = target->AddComponent<ContactLog>();
    for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
    EXPECT_TRUE(moverLog->entries.empty()) << "apart: no reports";

    // Kinematic: follows its transform and keeps pushing the dynamic one.
    for (int i = 0; i < 30; ++i) {
        // Two radii of 0.1 touch at a distance of 0.2, so 0.18 leaves an overlap of 0.02. The
        // position is taken anew from the target in each pass because the contact pushes the
        // target away.
        mover->transform().SetPosition(target->transform().Position() - glm::vec3(0.18f, 0, 0));
        rt.Frame(kFrame);
    }
    ASSERT_FALSE(moverLog->entries.empty());
    EXPECT_EQ(moverLog->entries.size(), targetLog->entries.size());
    for (size_t i = 0; i < moverLog->entries.size(); ++i) {
        EXPECT_EQ(moverLog->entries[i].other, target);
        EXPECT_EQ(targetLog->entries[i].other, mover);
        EXPECT_GE(moverLog->entries[i].points, 1u);
        // The first entry has no predecessor. For the others, a difference of exactly 1 rules out
        // both a skipped step and a double report.
        if (i) {
            EXPECT_EQ(moverLog->entries[i].step, moverLog->entries[i - 1].step + 1) << "every step, once";
        }
    }

    // Destroyed: no more reports, no dangling object.
    rt.GetScene().Destroy(target);
    // Counted after Destroy but before the next frame, which is why one last report is tolerated
    // below.
    size_t before = moverLog->entries.size();
    for (int i = 0; i < 10; ++i) rt.Frame(kFrame);
    EXPECT_LE(moverLog->entries.size(), before + 1);
    EXPECT_EQ(rt.Physics().World().BodyCount(), 1u);
}

TEST(PhysicsBinding, ApplyDefHandsALiveBodyTheWholeDefinitionAtTheObjectsPose) {
    Runtime rt;
    GameObject* go = Capsule(rt, "capsule", {0, 2, 0}, false);
    auto* body = go->GetComponent<Rigidbody>();
    PhysicsWorld& world = rt.Physics().World();
    // Read before the definition is replaced, because the one passed below does not set this
    // field.
    const uint64_t owner = world.GetUserData(body->Body());
    // No frame runs between this move and ApplyDef, so the new pose must be picked up from the
    // transform.
    go->transform().SetPosition({1, 3, 0});

    body->ApplyDef({.mass = 5, .useGravity = false, .isKinematic = true, .layer = 3, .group = 9});
    const RigidbodyDef read = world.GetDef(body->Body());
    EXPECT_EQ(read.mass, 5.0f);
    EXPECT_FALSE(read.useGravity);
    EXPECT_TRUE(read.isKinematic);
    EXPECT_EQ(read.layer, 3);
    EXPECT_EQ(read.group, 9u);
    EXPECT_EQ(read.position, glm::vec3(1, 3, 0)) << "the object's pose, not the definition's";
    EXPECT_EQ(read.collider, go->GetComponent<CapsuleCollider>()->def) << "the object's capsule";
    EXPECT_EQ(read.userData, owner) << "contacts still find the object";
}

TEST(PhysicsBinding, CapsuleApplyDefReshapesTheBodyMadeFromIt) {
    Runtime rt;
    GameObject* go = Capsule(rt, "capsule", {0, 2, 0}, false, false);
    auto* capsule = go->GetComponent<CapsuleCollider>();
    ColliderDef wider = capsule->def;
    wider.radius = 0.25f;
    wider.centre = {0, 0.1f, 0};
    capsule->ApplyDef(wider);
    EXPECT_EQ(capsule->def, wider);
    // The component's copy and the body's collider are checked separately, since updating just one
    // would leave them out of step.
    EXPECT_EQ(rt.Physics().World().GetCollider(go->GetComponent<Rigidbody>()->Body()), wider);
}
