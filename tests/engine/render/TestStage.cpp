/*
 * Fills a scene with fixed solids for the render tests and can pose the figures' arms by time.
 * BuildTestStage places the props and two figures, each figure being a root object with its parts
 * as direct children, and returns the points and camera that tests sample with. AnimateTestStage
 * finds those objects again by name, so the names are part of the contract between the two.
 */
#include "TestStage.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/scene/ShapeRenderer.h"

namespace engine {
namespace {

// Position and euler angles are local to `parent`; with a null parent, as for the props, they
// serve as world values.
GameObject* Solid(Scene& scene, const std::string& name, Transform* parent, ShapeKind kind, glm::vec3 position,
                  glm::vec3 size, glm::vec3 colour, float shininess = 0.25f, glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* go = scene.CreateGameObject(name, parent);
    go->transform().SetLocalPosition(position);
    go->transform().SetLocalRotation(Euler(euler));
    go->AddComponent<ShapeRenderer>([&](ShapeRenderer& s) {
        s.kind = kind;
        s.size = size;
        s.colour = colour;
        s.shininess = shininess;
    });
    return go;
}

// `at` is the point on the floor between the feet, and `yaw` turns the whole figure about it. Both
// figures use the same part names, so a part has to be looked up through its own root.
void Figure(Scene& scene, const std::string& name, glm::vec3 at, float yaw, glm::vec3 shirt, glm::vec3 trousers) {
    GameObject* root = scene.CreateGameObject(name);
    root->transform().SetLocalPosition(at);
    root->transform().SetLocalRotation(Euler(0.0f, yaw, 0.0f));
    Transform* r = &root->transform();
    const glm::vec3 skin{0.93f, 0.66f, 0.50f};
    // The height 1.15 is repeated in TestStage's defenderChest and attackerChest; move one and the
    // tests sample the wrong spot.
    Solid(scene, "chest", r, ShapeKind::Capsule, {0, 1.15f, 0}, {0.34f, 0.72f, 0.34f}, shirt, 0.3f);
    Solid(scene, "head", r, ShapeKind::Sphere, {0, 1.68f, 0.02f}, {0.26f, 0.26f, 0.26f}, skin, 0.35f);
    Solid(scene, "belt", r, ShapeKind::Cylinder, {0, 0.86f, 0}, {0.32f, 0.08f, 0.32f}, {0.15f, 0.13f, 0.12f}, 0.4f);
    for (float side : {-1.0f, 1.0f}) {
        Solid(scene, side < 0 ? "leg.L" : "leg.R", r, ShapeKind::Capsule, {side * 0.1f, 0.44f, 0}, {0.15f, 0.9f, 0.15f},
              trousers, 0.2f);
        Solid(scene, side < 0 ? "foot.L" : "foot.R", r, ShapeKind::Box, {side * 0.1f, 0.04f, 0.06f},
              {0.12f, 0.08f, 0.26f}, {0.12f, 0.11f, 0.11f}, 0.5f);
        Solid(scene, side < 0 ? "arm.L" : "arm.R", r, ShapeKind::Capsule, {side * 0.25f, 1.12f, 0.08f},
              {0.11f, 0.62f, 0.11f}, shirt, 0.3f, {-25.0f, 0.0f, side * 12.0f});
        // Hands hang from the root and not from the arms, so turning an arm leaves its hand in
        // place.
        Solid(scene, side < 0 ? "hand.L" : "hand.R", r, ShapeKind::Sphere, {side * 0.3f, 0.84f, 0.2f}, glm::vec3(0.1f),
              skin, 0.3f);
    }
}

}  // namespace

TestStage BuildTestStage(Scene& scene) {
    TestStage stage;
    // Half the thickness is 0.05, which puts the floor's top at y = 0, where the feet stand. The
    // mat's top then lies at 0.01.
    Solid(scene, "floor", nullptr, ShapeKind::Box, {0, -0.05f, 0.75f}, {7.0f, 0.1f, 9.0f}, {0.50f, 0.40f, 0.30f}, 0.1f);
    Solid(scene, "mat", nullptr, ShapeKind::Cylinder, {0, 0.005f, 0.75f}, {3.2f, 0.01f, 3.2f}, {0.42f, 0.06f, 0.05f},
          0.15f);
    Solid(scene, "wall", nullptr, ShapeKind::Box, {-3.0f, 1.5f, 0.75f}, {0.2f, 3.0f, 9.0f}, {0.55f, 0.62f, 0.70f},
          0.05f);
    Solid(scene, "post.A", nullptr, ShapeKind::Cylinder, {-1.6f, 0.6f, -1.5f}, {0.12f, 1.2f, 0.12f},
          {0.85f, 0.85f, 0.88f}, 0.6f);
    Solid(scene, "post.B", nullptr, ShapeKind::Cylinder, {-1.6f, 0.6f, 3.0f}, {0.12f, 1.2f, 0.12f},
          {0.85f, 0.85f, 0.88f}, 0.6f);
    Solid(scene, "cone", nullptr, ShapeKind::Cone, {-1.2f, 0.2f, -0.9f}, {0.3f, 0.4f, 0.3f}, {0.95f, 0.45f, 0.1f},
          0.2f);
    Figure(scene, "defender", {0, 0, 0}, 0.0f, {0.15f, 0.35f, 0.85f}, {0.12f, 0.14f, 0.25f});
    Figure(scene, "attacker", {0, 0, 1.5f}, 180.0f, {0.85f, 0.12f, 0.10f}, {0.20f, 0.12f, 0.10f});
    // Place and size come from the stage's own fields, so the ball and the points tests derive
    // from it cannot drift apart.
    Solid(scene, "ball", nullptr, ShapeKind::Sphere, stage.ball, glm::vec3(stage.ballDiameter), {0.98f, 0.80f, 0.10f},
          0.7f);

    // z = 0.75 is midway between the figures at 0 and 1.5, which puts them on either side of the
    // screen's centre.
    stage.camera.position = {5.6f, 1.3f, 0.75f};
    stage.camera.rotation = Euler(4.0f, -90.0f, 0.0f);
    stage.camera.verticalFovDegrees = 40.0f;
    return stage;
}

void AnimateTestStage(Scene& scene, float seconds) {
    for (const char* name : {"defender", "attacker"}) {
        GameObject* root = scene.Find(name);
        // A scene without the figures, or a figure without the limb, is skipped.
        if (!root) continue;
        for (const char* limb : {"arm.L", "arm.R"}) {
            if (Transform* t = root->transform().Find(limb)) {
                // Index 4 is the letter after "arm.", and the right arm runs 1.5 radians ahead.
                // The pitch is worked out afresh from `seconds`, so equal times give equal poses:
                // at 0 the left arm is at -25 degrees and the right near 5.
                float swing = 30.0f * std::sin(seconds * 3.0f + (limb[4] == 'L' ? 0.0f : 1.5f));
                t->SetLocalRotation(Euler(-25.0f + swing, 0.0f, 0.0f));
            }
        }
    }
}

}  // namespace engine
