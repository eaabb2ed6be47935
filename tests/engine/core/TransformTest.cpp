/*
 * Checks the rotation helpers against fixed direction conventions, and the transform hierarchy:
 * how local and world poses combine, what reparenting keeps, and how children are found. Vectors
 * are compared by distance with a small tolerance, since the results pass through quaternions.
 */
#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

using namespace engine;

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(glm::distance(a, b), 0.0f, eps) << glm::to_string(a) << " vs " << glm::to_string(b);
}

}  // namespace

TEST(Math, EulerFollowsYawThenPitchThenRollConvention) {
    // +90 about y turns forward (+z) to the right (+x).
    ExpectNear(Euler(0, 90, 0) * kForward, kRight);
    // +90 about x turns forward down.
    ExpectNear(Euler(90, 0, 0) * kForward, glm::vec3(0, -1, 0));
    for (glm::vec3 angles : {glm::vec3(10, 20, 30), glm::vec3(-40, 170, 5), glm::vec3(80, -100, -60)}) {
        glm::quat q = Euler(angles);
        glm::quat back = Euler(EulerAngles(q));
        // q and -q are the same rotation, so the dot product may be 1 or -1. The angles themselves
        // are not compared, since different triples can give the same rotation.
        EXPECT_NEAR(std::fabs(glm::dot(q, back)), 1.0f, 1e-4f) << glm::to_string(angles);
    }
    ExpectNear(LookRotation(glm::vec3(1, 0, 0)) * kForward, kRight);
    ExpectNear(FromToRotation(kUp, kRight) * kUp, kRight);
    // Opposite vectors have no unique rotation axis, as their cross product is zero, so this case
    // needs its own handling.
    ExpectNear(FromToRotation(kUp, -kUp) * kUp, -kUp);
}

TEST(Transform, HierarchyComposesAndKeepsWorldPoseWhenReparented) {
    Engine e;
    Scene& s = e.GetScene();
    GameObject* parent = s.CreateGameObject("p");
    GameObject* child = s.CreateGameObject("c", &parent->transform());
    Transform& p = parent->transform();
    Transform& c = child->transform();
    p.SetPosition({1, 2, 3});
    p.SetRotation(Euler(0, 90, 0));
    p.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({0, 0, 1});
    // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and added to (1, 2,
    // 3).
    ExpectNear(c.Position(), glm::vec3(3, 2, 3));
    ExpectNear(c.Forward(), kRight);
    ExpectNear(p.InverseTransformPoint(c.Position()), glm::vec3(0, 0, 1));
    ExpectNear(p.TransformPoint({0, 0, 1}), c.Position());

    // Moving the parent moves the child (cache refreshed).
    p.SetPosition({0, 0, 0});
    ExpectNear(c.Position(), glm::vec3(2, 0, 0));

    // The second argument asks to keep the world pose, so the parent's scale of 2 moves into the
    // child's local scale.
    c.SetParent(nullptr, true);
    ExpectNear(c.Position(), glm::vec3(2, 0, 0));
    ExpectNear(c.Forward(), kRight);
    ExpectNear(c.LocalScale(), glm::vec3(2, 2, 2));
    c.SetParent(&p, true);
    ExpectNear(c.Position(), glm::vec3(2, 0, 0));
    ExpectNear(c.LocalPosition(), glm::vec3(0, 0, 1));
}

TEST(Transform, FindsChildrenByNameAndPath) {
    Engine e;
    Scene& s = e.GetScene();
    GameObject* root = s.CreateGameObject("root");
    GameObject* a = s.CreateGameObject("a", &root->transform());
    GameObject* b = s.CreateGameObject("b", &a->transform());
    EXPECT_EQ(root->transform().Find("a"), &a->transform());
    EXPECT_EQ(root->transform().Find("a/b"), &b->transform());
    EXPECT_EQ(root->transform().Find("b"), nullptr);
    // Find takes a direct child or a path from here, while FindDeep searches further down by name
    // alone.
    EXPECT_EQ(root->transform().FindDeep("b"), &b->transform());
    EXPECT_TRUE(b->transform().IsChildOf(&root->transform()));
    // A cycle is refused.
    root->transform().SetParent(&b->transform());
    EXPECT_EQ(root->transform().Parent(), nullptr);
}
