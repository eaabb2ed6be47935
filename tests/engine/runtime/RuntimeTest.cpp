/*
 * Runs a position tween through whole runtime frames and checks that it moves its object, then
 * stays silent once the object it is linked to is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/tween/Tween.h"

using namespace engine;

TEST(Runtime, TweensAdvanceInTheFrameAndDieWithTheirObject) {
    Runtime rt;
    GameObject* go = rt.GetScene().CreateGameObject("moved");
    Transform* t = &go->transform();
    int calls = 0;
    Tween::To([t] { return t->LocalPosition(); },
              [t, &calls](glm::vec3 p) {
                  t->SetLocalPosition(p);
                  ++calls;
              },
              glm::vec3(0, 0, 1), 1.0f)
        .SetLink(go->LifeToken());
    // 31 frames of 1/60 s make about 0.52 s of a 1 s tween, so z must lie between start and
    // target.
    for (int i = 0; i < 31; ++i) rt.Frame(1.0f / 60);
    float z = t->LocalPosition().z;
    EXPECT_GT(z, 0.3f);
    EXPECT_LT(z, 1.0f);
    rt.GetScene().Destroy(go);
    rt.Frame(1.0f / 60);
    int after = calls;
    for (int i = 0; i < 60; ++i) rt.Frame(1.0f / 60);
    EXPECT_EQ(calls, after) << "the setter is never called for a destroyed object";
}
