/*
 * Checks the arithmetic behind the renderer on plain values, with no window or GL context:
 * screenshot names, generated unit meshes, the scale that fits a mesh to a size, and camera
 * projection. The mesh tests walk vertices and indices as a draw would, three indices to a
 * triangle. Shape meshes stay within half a unit of their centre, and ScaleForShape turns a wanted
 * size into the scale and capsule stretch applied to them. Each test builds its own data, so their
 * order doesn't matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Math.h"
#include "engine/render/CameraView.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/ShapeMeshes.h"

namespace engine {
namespace {

TEST(ScreenshotNameTest, UsesTheDefaultSingleTextForm) {
    // Seven significant digits with trailing zeros dropped, so 7.0000004 comes out as 7. The
    // exponent form starts at 1E+07 and below 0.0001, with at least two exponent digits.
    const std::pair<float, const char*> cases[] = {
        {3.0f, "3.png"},
        {12.5f, "12.5.png"},
        {0.1f, "0.1.png"},
        {1234.567f, "1234.567.png"},
        {65.43219f, "65.43219.png"},
        {123456.8f, "123456.8.png"},
        {1.0e7f, "1E+07.png"},
        {0.0001f, "0.0001.png"},
        {0.00001f, "1E-05.png"},
        {0.0f, "0.png"},
        {7.0000004f, "7.png"},
    };
    for (auto [seconds, want] : cases) EXPECT_EQ(ScreenshotFileName(seconds), want) << seconds;
}

TEST(ShapeMeshTest, UnitSolidsFitTheirSizeAtEveryDetail) {
    for (int slices : {32, 20, 12, 8, 3})
        for (ShapeKind kind :
             {ShapeKind::Box, ShapeKind::Sphere, ShapeKind::Capsule, ShapeKind::Cylinder, ShapeKind::Cone}) {
            SCOPED_TRACE(slices);
            ShapeMesh m = MakeShapeMesh(kind, slices);
            ASSERT_FALSE(m.indices.empty());
            EXPECT_EQ(m.indices.size() % 3, 0u);
            for (const ShapeVertex& v : m.vertices) {
                EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
                EXPECT_LE(std::abs(v.position.x), 0.5f + 1e-5f);
                EXPECT_LE(std::abs(v.position.y), 0.5f + 1e-5f);
                EXPECT_LE(std::abs(v.position.z), 0.5f + 1e-5f);
            }
            // An index past the end would read outside the vertex array; the winding test below
            // looks vertices up without checking.
            for (uint32_t i : m.indices) EXPECT_LT(i, m.vertices.size());
            if (kind == ShapeKind::Capsule) {
                // Every vertex on one half only, and both halves reach the equator (so stretching leaves no gap).
                int top = 0, bottom = 0;
                for (const ShapeVertex& v : m.vertices) {
                    EXPECT_TRUE(v.cap == 1.0f || v.cap == -1.0f);
                    // Each half needs its own equator ring: a shared vertex could follow only one
                    // half when the stretch moves them apart.
                    if (std::abs(v.position.y) < 1e-5f) (v.cap > 0.0f ? top : bottom)++;
                }
                EXPECT_GT(top, 0);
                EXPECT_EQ(top, bottom);
            }
        }
}

TEST(ShapeMeshTest, EveryTriangleFacesOutwardsSoBackFacesCanBeCulled) {
    // Counter-clockwise seen from outside: the face normal follows the vertex normals. A triangle wound
    // the other way would vanish from the picture once back faces are culled.
    std::vector<std::pair<std::string, ShapeMesh>> meshes;
    for (int slices : {32, 12, 8, 3})
        for (ShapeKind kind :
             {ShapeKind::Box, ShapeKind::Sphere, ShapeKind::Capsule, ShapeKind::Cylinder, ShapeKind::Cone})
            meshes.emplace_back("kind " + std::to_string(static_cast<int>(kind)) + " slices " + std::to_string(slices),
                                MakeShapeMesh(kind, slices));
    for (glm::ivec3 cells : {glm::ivec3(1), glm::ivec3(32, 1, 32), glm::ivec3(2, 4, 16)})
        meshes.emplace_back(
            "grid box " + std::to_string(cells.x) + "," + std::to_string(cells.y) + "," + std::to_string(cells.z),
            MakeBoxGridMesh(cells));
    for (const auto& [name, m] : meshes) {
        SCOPED_TRACE(name);
        // Counts the triangles really checked, so a mesh made of nothing but slivers can't pass.
        int outward = 0;
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const ShapeVertex& a = m.vertices[m.indices[i]];
            const ShapeVertex& b = m.vertices[m.indices[i + 1]];
            const ShapeVertex& c = m.vertices[m.indices[i + 2]];
            // Pulls the halves of a capsule apart by 0.5 each, as a stretch would. Unstretched,
            // the equator rings coincide and a triangle joining them has no area, so its winding
            // couldn't be judged. A vertex with cap 0 stays put.
            auto at = [](const ShapeVertex& v) { return v.position + glm::vec3(0.0f, 0.5f * v.cap, 0.0f); };
            glm::vec3 face = glm::cross(at(b) - at(a), at(c) - at(a));
            if (glm::length(face) < 1e-6f) continue;  // a pole's sliver: no pixels
            // Only the sign counts: at 3 slices smooth vertex normals lean well away from the flat
            // face.
            EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
            ++outward;
        }
        EXPECT_GT(outward, 0);
    }
}

TEST(ShapeMeshTest, GridBoxIsTheUnitBoxCutIntoItsCells) {
    ShapeMesh m = MakeBoxGridMesh({32, 1, 4});
    // Faces across x have 1 x 4 cells, across y 32 x 4, across z 32 x 1: two triangles a cell.
    EXPECT_EQ(m.indices.size(), 3u * 2u * 2u * (1 * 4 + 32 * 4 + 32 * 1));
    // Both start beyond the opposite side of the box, so the first vertex replaces them.
    glm::vec3 lo(1.0f), hi(-1.0f);
    for (const ShapeVertex& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        // The largest coordinate is 0.5 only on the surface, so no vertex lies inside the box.
        EXPECT_NEAR(std::max({std::abs(v.position.x), std::abs(v.position.y), std::abs(v.position.z)}), 0.5f, 1e-6f);
    }
    EXPECT_EQ(lo, glm::vec3(-0.5f));
    EXPECT_EQ(hi, glm::vec3(0.5f));
}

TEST(ShapeMeshTest, CapsuleStretchGivesItsFullLength) {
    ShapeScale s = ScaleForShape(ShapeKind::Capsule, {0.2f, 1.0f, 0.2f});
    // With a scale of 0.2 on y too, the stretch must be 2: (0.5 + 2) * 0.2 = 0.5.
    EXPECT_FLOAT_EQ(s.scale.x, 0.2f);
    // Top of the mesh (0.5) plus the stretch, scaled: half the length.
    EXPECT_NEAR((0.5f + s.capsuleStretch) * s.scale.y, 0.5f, 1e-5f);
    // The stretch stops at 0; a negative one would push the halves into each other.
    EXPECT_EQ(ScaleForShape(ShapeKind::Capsule, {0.4f, 0.2f, 0.4f}).capsuleStretch,
              0.0f);  // shorter than wide: a sphere
    // A sphere takes its diameter from x alone; a cone takes x for both widths and y for its
    // height. The 9s must have no effect.
    EXPECT_EQ(ScaleForShape(ShapeKind::Sphere, {0.3f, 9.0f, 9.0f}).scale, glm::vec3(0.3f));
    EXPECT_EQ(ScaleForShape(ShapeKind::Cone, {0.3f, 0.6f, 9.0f}).scale, glm::vec3(0.3f, 0.6f, 0.3f));
}

TEST(CameraViewTest, ProjectsLikeTheGameCamera) {
    // The side view: the camera at +x looking along -x; world +z must come out to the screen's right.
    CameraView cam{.position = {5.0f, 1.0f, 0.0f}, .rotation = Euler(0.0f, -90.0f, 0.0f), .verticalFovDegrees = 40.0f};
    glm::vec3 centre = cam.WorldToScreen({0.0f, 1.0f, 0.0f}, 540.0f, 960.0f);
    EXPECT_NEAR(centre.x, 270.0f, 0.01f);
    EXPECT_NEAR(centre.y, 480.0f, 0.01f);
    // z is the distance along the view: from x = 5 to x = 0.
    EXPECT_NEAR(centre.z, 5.0f, 1e-4f);
    EXPECT_GT(cam.WorldToScreen({0.0f, 1.0f, 1.0f}, 540.0f, 960.0f).x, 270.0f);
    // Screen y grows upwards, so a higher point has a larger y.
    EXPECT_GT(cam.WorldToScreen({0.0f, 2.0f, 0.0f}, 540.0f, 960.0f).y, 480.0f);
    // One unit behind the camera: the negative z is what tells such a point from a visible one.
    EXPECT_LT(cam.WorldToScreen({6.0f, 1.0f, 0.0f}, 540.0f, 960.0f).z, 0.0f);
}

}  // namespace
}  // namespace engine
