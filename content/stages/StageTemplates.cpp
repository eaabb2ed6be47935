/*
 * Turns stage data into scene objects and offers the sceneries as a fixed-length list of
 * templates. A template does its work when it is run: it looks up its StageDef by index and passes
 * it to BuildStage, which makes the root, the floor, the props and the onlookers in that order.
 * The definitions and the template list are function-local statics, so both are made once and
 * shared by later callers.
 */
#include "content/stages/StageTemplates.h"

#include "content/AssetPath.h"
#include "content/stages/OnlookerFigure.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/Rigidbody.h"
#include "engine/scene/ShapeRenderer.h"

namespace content {
namespace {

// The floor reaches well past every prop, so a fighter knocked far still lands on it.
constexpr glm::vec3 kFloorHalfExtents{20.0f, 0.5f, 20.0f};

void BuildFloor(engine::Scene& scene, engine::Transform* parent, glm::vec3 colour) {
    engine::GameObject* floor = scene.CreateGameObject("Floor", parent);
    // The box is centred on its object, so lowering it by its half height of 0.5 makes it span y =
    // -1 to y = 0.
    floor->transform().SetLocalPosition({0.0f, -kFloorHalfExtents.y, 0.0f});
    floor->AddComponent<engine::ShapeRenderer>([&](engine::ShapeRenderer& s) {
        s.kind = engine::ShapeKind::Box;
        // The renderer takes full extents and the collider half extents; deriving both from one
        // constant keeps the drawn floor and the solid one the same, here 40 x 1 x 40.
        s.size = kFloorHalfExtents * 2.0f;
        s.colour = colour;
        s.castShadow = false;
    });
    floor->AddComponent<engine::CapsuleCollider>([](engine::CapsuleCollider& c) {
        c.def.shape = engine::ColliderShape::Box;
        c.def.halfExtents = kFloorHalfExtents;
        c.def.material.friction = 0.8f;
    });
    floor->AddComponent<engine::Rigidbody>([](engine::Rigidbody& r) { r.def.isStatic = true; });
}

}  // namespace

const std::vector<StageDef>& StageDefs() {
    // The result is kept even when loading failed, so a missing file is logged once and not tried
    // again until the program restarts.
    static const std::vector<StageDef> defs = [] {
        auto loaded = LoadStageDefs(AssetPath(kStagesFile));
        if (!loaded) {
            engine::Log("Stages: " + loaded.Error());
            return std::vector<StageDef>{};
        }
        return loaded.Value();
    }();
    return defs;
}

// The definition is only read while building; shape coordinates are set as local positions, so
// moving the root moves the whole scenery.
engine::GameObject* BuildStage(engine::Scene& scene, engine::Transform* parent, const StageDef& def) {
    engine::GameObject* root = scene.CreateGameObject("Stage." + def.name, parent);
    BuildFloor(scene, &root->transform(), def.floorColour);
    engine::GameObject* props = scene.CreateGameObject("Props", &root->transform());
    for (const StageShapeDef& shape : def.shapes) {
        engine::GameObject* prop = scene.CreateGameObject("Prop", &props->transform());
        prop->transform().SetLocalPosition(shape.position);
        prop->transform().SetLocalRotation(engine::Euler(shape.eulerDegrees));
        prop->AddComponent<engine::ShapeRenderer>([&](engine::ShapeRenderer& s) {
            s.kind = shape.kind;
            s.size = shape.size;
            s.colour = shape.colour;
            s.shininess = shape.shininess;
            s.castShadow = shape.castShadow;
        });
    }
    engine::GameObject* onlookers = scene.CreateGameObject("Onlookers", &root->transform());
    for (const OnlookerDef& look : def.onlookers) BuildOnlooker(scene, &onlookers->transform(), look);
    return root;
}

const std::vector<engine::Template>& StageTemplates() {
    static const std::vector<engine::Template> templates = [] {
        std::vector<engine::Template> list;
        for (int i = 0; i < kStageCount; ++i) {
            // The index is captured by value because the loop variable is gone by the time the
            // template runs. StageDefs() is called inside, so making the list does not read the
            // file.
            list.push_back({[i](engine::Scene& scene, engine::Transform* parent) {
                const auto& defs = StageDefs();
                if (i < static_cast<int>(defs.size())) return BuildStage(scene, parent, defs[static_cast<size_t>(i)]);
                // An index beyond the loaded data still yields a stage: with two definitions
                // loaded, index 3 builds "Stage.Empty3" with the default floor colour and no props
                // or onlookers.
                return BuildStage(scene, parent, StageDef{.name = "Empty" + std::to_string(i)});
            }});
        }
        return list;
    }();
    return templates;
}

}  // namespace content
