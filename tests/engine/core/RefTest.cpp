/*
 * Checks that a Ref reads empty once the object or component it refers to is gone, whether through
 * a deferred destroy, an immediate destroy of an ancestor or the end of the whole engine. The raw
 * pointers dangle after that point, so the later checks go through the Refs alone.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {
struct Probe : Component {};
}  // namespace

TEST(Ref, ReadsEmptyOnceItsObjectIsDestroyed) {
    Engine e;
    Scene& s = e.GetScene();
    GameObject* go = s.CreateGameObject("a");
    Probe* p = go->AddComponent<Probe>();
    Ref<GameObject> goRef(go);
    Ref<Probe> pRef(p);
    // A Ref to a derived component converts to a Ref to its base and must empty together with it.
    Ref<Component> base(pRef);
    EXPECT_TRUE(goRef);
    EXPECT_EQ(pRef.Get(), p);
    EXPECT_EQ(base.Get(), p);

    s.Destroy(go);
    EXPECT_TRUE(goRef) << "destroy is deferred to the end of the frame";
    EXPECT_TRUE(go->IsDestroyPending());
    e.Frame(1.0f / 60);
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(pRef);
    EXPECT_FALSE(base);
    EXPECT_EQ(pRef.Get(), nullptr);
}

TEST(Ref, ChildrenHandlesEmptyWhenParentOrSceneGoes) {
    auto e = std::make_unique<Engine>();
    Scene& s = e->GetScene();
    GameObject* root = s.CreateGameObject("root");
    GameObject* child = s.CreateGameObject("child", &root->transform());
    GameObject* grandchild = s.CreateGameObject("grandchild", &child->transform());
    Ref<GameObject> c(child), g(grandchild);
    Ref<Probe> gp(grandchild->AddComponent<Probe>());
    // Destroying the root takes the whole subtree at once, without a frame in between.
    s.DestroyImmediate(root);
    EXPECT_FALSE(c);
    EXPECT_FALSE(g);
    EXPECT_FALSE(gp);

    GameObject* other = s.CreateGameObject("other");
    Ref<GameObject> o(s.CreateGameObject("under", &other->transform()));
    e.reset();
    EXPECT_FALSE(o);
}

TEST(Ref, InstanceIdsAreUnique) {
    Engine e;
    Scene& s = e.GetScene();
    GameObject* a = s.CreateGameObject("a");
    GameObject* b = s.CreateGameObject("b");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    // Ids are also distinct between an object and its own transform, not just between objects.
    EXPECT_NE(a->GetInstanceID(), a->transform().GetInstanceID());
}
