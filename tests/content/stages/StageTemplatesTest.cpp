/*
 * Instantiates the stage templates and checks their parts, their clearance and their floor, and
 * that malformed stage documents are refused. For clearance, each prop or onlooker shape is
 * covered with spheres by Bounds. Those spheres must stay out of a box around the fight and off
 * the straight lines from the cameras to sample points on the fighters. The fixture's runtime owns
 * the scene that the tests build in.
 */
#include <gtest/gtest.h>

#include <set>

#include "StageViews.h"
#include "content/stages/StageTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/PhysicsScene.h"
#include "engine/scene/Rigidbody.h"
#include "engine/scene/ShapeRenderer.h"

namespace {

struct Sphere {
    glm::vec3 centre;
    float radius;
};

// Spheres covering a shape in world space (its extents cut into cells of at most 0.5); flat floor decor
// (an upright box whose top is at most 5 cm up) gives none.
std::vector<Sphere> Bounds(const engine::ShapeRenderer& s) {
    const engine::Transform& t = s.transform();
    // The shape's own rotation applies first, then that of its object.
    const glm::quat rotation = t.Rotation() * s.rotation;
    const glm::vec3 centre = t.TransformPoint(s.offset);
    // For a sphere size.x is the diameter, hence the half.
    if (s.kind == engine::ShapeKind::Sphere) return {{centre, 0.5f * s.size.x}};
    // Round solids are x wide in both x and z.
    const glm::vec3 extent = s.kind == engine::ShapeKind::Box ? s.size : glm::vec3(s.size.x, s.size.y, s.size.x);
    // The dot product with the identity is the cosine of half the turning angle, so the limit
    // allows about 1.6 degrees of tilt. The absolute value is needed because q and -q are the same
    // rotation.
    const bool upright = std::abs(glm::dot(rotation, glm::quat(1, 0, 0, 0))) > 0.9999f;
    // A slab 0.04 high centred at y = 0.02 has its top at 0.04 and is skipped. Kept, it would
    // count as standing in the fight, because the fight box reaches below the floor.
    if (s.kind == engine::ShapeKind::Box && upright && centre.y + 0.5f * extent.y <= 0.05f) return {};
    // An extent of 1.2 gives three cells of 0.4. The minimum of one cell keeps a zero extent from
    // dividing by zero.
    const glm::ivec3 cells = glm::max(glm::ivec3(glm::ceil(extent / 0.5f)), glm::ivec3(1));
    const glm::vec3 cell = extent / glm::vec3(cells);
    std::vector<Sphere> out;
    for (int i = 0; i < cells.x; ++i)
        for (int j = 0; j < cells.y; ++j)
            for (int k = 0; k < cells.z; ++k) {
                // Cell centres are measured from the middle of the shape: 1.2 in three cells gives
                // -0.4, 0 and 0.4.
                const glm::vec3 local = (glm::vec3(i, j, k) + 0.5f) * cell - 0.5f * extent;
                // Half the cell's diagonal reaches its corners, so the spheres leave no gap. They
                // bulge a little past the shape, which makes the clearance checks stricter than
                // the real outline.
                out.push_back({centre + rotation * local, 0.5f * glm::length(cell)});
            }
    return out;
}

// Distance from a point to the segment a-b.
float SegmentDistance(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    // The clamp keeps the nearest point on the segment: a point beyond b is measured to b itself.
    // The ends must differ, since the squared length is the divisor.
    const float t = glm::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::distance(p, a + ab * t);
}

bool TouchesBox(const Sphere& s, glm::vec3 lo, glm::vec3 hi) {
    // A centre inside the box is its own nearest point, so the distance is 0 and a sphere with a
    // positive radius touches. One that only grazes the surface does not, as the comparison is
    // strict.
    const glm::vec3 nearest = glm::clamp(s.centre, lo, hi);
    return glm::distance(nearest, s.centre) < s.radius;
}

class StageTemplates : public ::testing::Test {
protected:
    // Must be declared before scene, which is initialised from it.
    engine::Runtime rt;
    engine::Scene& scene = rt.GetScene();
};

TEST_F(StageTemplates, SevenDistinctSceneriesWithFloorPropsAndOnlookers) {
    ASSERT_EQ(content::StageTemplates().size(), 7u);
    ASSERT_EQ(content::StageDefs().size(), 7u);
    engine::GameObject* node = scene.CreateGameObject("SceneNode");
    std::set<std::string> names;
    std::set<std::vector<float>> looks;
    // Earlier stages stay under the node while the next is built, so the lookups below start from
    // each stage's own root and not from the scene.
    for (int i = 0; i < content::kStageCount; ++i) {
        SCOPED_TRACE(i);
        engine::GameObject* root =
            scene.Instantiate(content::StageTemplates()[static_cast<size_t>(i)], &node->transform());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->transform().Parent(), &node->transform());
        names.insert(root->name);

        // The floor physics stands on: a static box whose top is y = 0.
        engine::Transform* floor = root->transform().Find("Floor");
        ASSERT_NE(floor, nullptr);
        auto* body = floor->gameObject().GetComponent<engine::Rigidbody>();
        auto* collider = floor->gameObject().GetComponent<engine::CapsuleCollider>();
        ASSERT_TRUE(body && collider);
        EXPECT_TRUE(body->def.isStatic);
        EXPECT_EQ(collider->def.shape, engine::ColliderShape::Box);
        // A box with half height 0.5 has to be centred at y = -0.5 to pass.
        EXPECT_NEAR(floor->Position().y + collider->def.halfExtents.y, 0.0f, 1e-5f);
        EXPECT_GE(collider->def.halfExtents.x, 6.0f);

        engine::Transform* props = root->transform().Find("Props");
        ASSERT_NE(props, nullptr);
        const auto shapes = props->gameObject().GetComponentsInChildren<engine::ShapeRenderer>();
        EXPECT_GE(shapes.size(), 10u);
        std::vector<float> look;  // the scenery's colours, in order: two stages never look alike
        for (auto* s : shapes) look.insert(look.end(), {s->colour.r, s->colour.g, s->colour.b});
        looks.insert(look);

        engine::Transform* onlookers = root->transform().Find("Onlookers");
        ASSERT_NE(onlookers, nullptr);
        EXPECT_GE(onlookers->ChildCount(), 3);
        for (engine::Transform* o : onlookers->Children()) {
            auto* onlooker = o->gameObject().GetComponent<LookSpeed>();
            ASSERT_NE(onlooker, nullptr);
            ASSERT_TRUE(onlooker->roleAnimator);
            EXPECT_GE(o->gameObject().GetComponentsInChildren<engine::ShapeRenderer>().size(), 10u);
        }
    }
    // Sets drop duplicates, so seven entries mean that no two stages share a name or a colour
    // list.
    EXPECT_EQ(names.size(), 7u);
    EXPECT_EQ(looks.size(), 7u);
}

TEST_F(StageTemplates, NothingStandsInTheFightOrBetweenTheCameraAndTheFighters) {
    // The start view, the side view and the swing between them.
    const content::CameraRigValues values;
    std::vector<LookSpeed::CameraView> views;
    // Steps of 0.25 are exact in binary, so t reaches 1 and gives five views. At t = 1 back and up
    // are 0 and the length is 4.5, which is the side view.
    for (float t = 0.0f; t <= 1.0f; t += 0.25f)
        views.push_back(stagetest::RigView(values, values.distanceBack * (1 - t), values.distanceUp * (1 - t), -1.0f,
                                           values.distanceLength + (4.5f - values.distanceLength) * t));
    for (int i = 0; i < content::kStageCount; ++i) {
        SCOPED_TRACE(content::StageDefs()[static_cast<size_t>(i)].name);
        engine::GameObject* root = scene.Instantiate(content::StageTemplates()[static_cast<size_t>(i)], nullptr);
        std::vector<engine::ShapeRenderer*> shapes;
        // The floor is left out, since the fighters are meant to touch it.
        for (const char* part : {"Props", "Onlookers"}) {
            auto found = root->transform().Find(part)->gameObject().GetComponentsInChildren<engine::ShapeRenderer>();
            shapes.insert(shapes.end(), found.begin(), found.end());
        }
        // Points of the fighters' space the cameras must see unblocked.
        std::vector<glm::vec3> fighters;
        // 3 x 4 x 4 gives 48 points, so with five views each sphere is tested against 240 sight
        // lines.
        for (float x : {-0.45f, 0.0f, 0.45f})
            for (float y : {0.0f, 0.6f, 1.2f, 1.9f})
                for (float z : {-0.5f, 0.25f, 1.0f, 2.0f}) fighters.emplace_back(x, y, z);
        for (engine::ShapeRenderer* shape : shapes) {
            for (const Sphere& piece : Bounds(*shape)) {
                const glm::vec3 c = piece.centre;
                // The box is wider than the sampled fighters: x reaches 1.0 instead of 0.45, and
                // the top is 2.4 instead of 1.9.
                ASSERT_FALSE(TouchesBox(piece, {-1.0f, -1.0f, -1.0f}, {1.0f, 2.4f, 2.5f}))
                    << "in the fight at " << c.x << "," << c.y << "," << c.z;
                // A line is clear when it passes the sphere's centre at more than the radius.
                for (const auto& view : views)
                    for (const glm::vec3& point : fighters)
                        ASSERT_GT(SegmentDistance(c, view.position, point), piece.radius)
                            << "blocks the view at " << c.x << "," << c.y << "," << c.z;
            }
        }
    }
}

TEST_F(StageTemplates, FightersStandOnTheFloor) {
    scene.Instantiate(content::StageTemplates()[3], nullptr);
    engine::GameObject* ball = scene.CreateGameObject("Ball");
    ball->transform().SetPosition({0, 1.5f, 0.75f});
    // A height of twice the radius leaves no straight part, so the capsule is a ball. At rest on a
    // floor at y = 0 its centre is at 0.3, the value expected after two seconds of frames.
    ball->AddComponent<engine::CapsuleCollider>([](engine::CapsuleCollider& c) {
        c.def.radius = 0.3f;
        c.def.height = 0.6f;
    });
    ball->AddComponent<engine::Rigidbody>();
    for (int frame = 0; frame < 120; ++frame) rt.Frame(1.0f / 60.0f);
    EXPECT_NEAR(ball->transform().Position().y, 0.3f, 0.03f);
}

TEST(StageDefs, BadDocumentsFail) {
    // In order: JSON that breaks off, a stage without a name, an unknown shape kind, a position
    // with two numbers, and an onlooker with only a shirt.
    const char* bad[] = {"[", R"({"stages": [{"shapes": []}]})",
                         R"({"stages": [{"name": "A", "shapes": [{"k": "torus", "p": [0,0,0]}]}]})",
                         R"({"stages": [{"name": "A", "shapes": [{"k": "box", "p": [0,0]}]}]})",
                         R"({"stages": [{"name": "A", "onlookers": [{"shirt": [1,1,1]}]}]})"};
    for (const char* json : bad) EXPECT_FALSE(content::ParseStageDefs(json)) << json;
    EXPECT_FALSE(content::LoadStageDefs("/nonexistent/stages.json"));
}

}  // namespace
