/*
 * Builds the unit solids' triangle meshes on the CPU and works out the scale that turns one into a
 * shape of a given size. Both mesh makers start from an empty mesh and pass it to a helper that
 * appends vertices and triangles wound counter-clockwise seen from outside. A capsule needs both
 * halves of the code: its mesh marks the hemispheres with `cap`, and ScaleForShape says how far
 * they must part. No state is kept between calls.
 */
#include "engine/render/ShapeMeshes.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Each face a grid of quads: `cells` along x, y and z.
void AddBox(ShapeMesh& m, glm::ivec3 cells) {
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // Two axes spanning the face, ordered so the winding is counter-clockwise seen from outside.
        glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // u x v gives n back, so stepping along u and then v turns counter-clockwise about the
        // outward normal. v may point down a negative axis, hence the abs() when its cell count is
        // looked up.
        glm::vec3 v = glm::cross(n, u);
        auto along = [&](const glm::vec3& axis) {
            return std::max(1, std::abs(axis.x) > 0.5f ? cells.x : std::abs(axis.y) > 0.5f ? cells.y : cells.z);
        };
        const int cu = along(u), cv = along(v);
        const auto row = static_cast<uint32_t>(cu + 1);
        // Faces share no vertices, because an edge needs a different normal on either side: one
        // cell per axis gives 24 vertices and 36 indices.
        auto base = static_cast<uint32_t>(m.vertices.size());
        for (int j = 0; j <= cv; ++j) {
            for (int i = 0; i <= cu; ++i) {
                float a = static_cast<float>(i) / static_cast<float>(cu) - 0.5f;
                float b = static_cast<float>(j) / static_cast<float>(cv) - 0.5f;
                m.vertices.push_back({n * 0.5f + u * a + v * b, n, 0.0f});
            }
        }
        for (uint32_t j = 0; j < static_cast<uint32_t>(cv); ++j) {
            for (uint32_t i = 0; i < static_cast<uint32_t>(cu); ++i) {
                uint32_t c = base + j * row + i;
                for (uint32_t k : {c, c + 1, c + row + 1, c, c + row + 1, c + row}) m.indices.push_back(k);
            }
        }
    }
}

// A UV sphere of radius 0.5; with `capsule` the equator is doubled so the halves can part.
void AddSphere(ShapeMesh& m, bool capsule, int slices) {
    // Dividing before multiplying keeps the count even: 20 slices give 10 stacks, 3 give 0, raised
    // to 2.
    const int stacks = std::max(2, slices / 4 * 2);  // even, so a capsule parts at an equator row
    int rows = capsule ? stacks + 2 : stacks + 1;
    for (int r = 0; r < rows; ++r) {
        // The second equator row repeats the first one's angle with the opposite cap. With 16
        // stacks, rows 8 and 9 both use stack 8; the quads between them have no area until the
        // stretch pulls them into the capsule's straight side.
        int stack = capsule && r > stacks / 2 ? r - 1 : r;
        float cap = capsule ? (r <= stacks / 2 ? 1.0f : -1.0f) : 0.0f;
        float phi = kPi * static_cast<float>(stack) / static_cast<float>(stacks);
        // The last column repeats the first position, so the index loop can use a + 1 without
        // wrapping round.
        for (int s = 0; s <= slices; ++s) {
            float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
            glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            m.vertices.push_back({n * 0.5f, n, cap});
        }
    }
    for (int r = 0; r + 1 < rows; ++r) {
        for (int s = 0; s < slices; ++s) {
            auto a = static_cast<uint32_t>(r * (slices + 1) + s);
            auto b = a + static_cast<uint32_t>(slices + 1);
            for (uint32_t k : {a, a + 1, b, a + 1, b + 1, b}) m.indices.push_back(k);
        }
    }
}

// Cylinder (topRadius 0.5) or cone (topRadius 0) of height 1, with a bottom disc and, for the
// cylinder, a top disc.
void AddLathe(ShapeMesh& m, float topRadius, int slices) {
    // Also the normal's upward tilt: 0 for a cylinder, 0.5 for a cone, where (1, 0.5) is
    // perpendicular to the side's (-0.5, 1).
    float slope = (0.5f - topRadius);  // radius lost over the unit height
    auto side = static_cast<uint32_t>(m.vertices.size());
    for (int s = 0; s <= slices; ++s) {
        float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
        glm::vec3 dir(std::cos(theta), 0.0f, std::sin(theta));
        glm::vec3 n = glm::normalize(dir + glm::vec3(0.0f, slope, 0.0f));
        m.vertices.push_back({dir * 0.5f + glm::vec3(0, -0.5f, 0), n, 0.0f});
        // A cone's apex is repeated for each column so that each copy keeps its own side normal.
        m.vertices.push_back({dir * topRadius + glm::vec3(0, 0.5f, 0), n, 0.0f});
    }
    for (int s = 0; s < slices; ++s) {
        uint32_t a = side + static_cast<uint32_t>(2 * s);
        for (uint32_t k : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) m.indices.push_back(k);
    }
    for (float y : {-0.5f, 0.5f}) {
        float radius = y < 0 ? 0.5f : topRadius;
        // A cone has no top disc; its radius there is 0.
        if (radius <= 0.0f) continue;
        glm::vec3 n(0, y < 0 ? -1.0f : 1.0f, 0);
        auto centre = static_cast<uint32_t>(m.vertices.size());
        m.vertices.push_back({{0, y, 0}, n, 0.0f});
        for (int s = 0; s <= slices; ++s) {
            float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
            m.vertices.push_back({{std::cos(theta) * radius, y, std::sin(theta) * radius}, n, 0.0f});
        }
        for (int s = 0; s < slices; ++s) {
            uint32_t a = centre + 1 + static_cast<uint32_t>(s);
            // Increasing theta runs from x towards z, which is clockwise seen from above, so the
            // top disc swaps two corners to face up.
            if (y < 0)
                for (uint32_t k : {centre, a, a + 1}) m.indices.push_back(k);
            else
                for (uint32_t k : {centre, a + 1, a}) m.indices.push_back(k);
        }
    }
}

}  // namespace

ShapeMesh MakeShapeMesh(ShapeKind kind, int slices) {
    ShapeMesh m;
    // Fewer than three segments would enclose no volume. Boxes ignore the value.
    slices = std::max(3, slices);
    switch (kind) {
        case ShapeKind::Box:
            AddBox(m, glm::ivec3(1));
            break;
        case ShapeKind::Sphere:
            AddSphere(m, false, slices);
            break;
        case ShapeKind::Capsule:
            AddSphere(m, true, slices);
            break;
        case ShapeKind::Cylinder:
            AddLathe(m, 0.5f, slices);
            break;
        case ShapeKind::Cone:
            AddLathe(m, 0.0f, slices);
            break;
    }
    return m;
}

ShapeMesh MakeBoxGridMesh(glm::ivec3 cells) {
    ShapeMesh m;
    AddBox(m, cells);
    return m;
}

ShapeScale ScaleForShape(ShapeKind kind, const glm::vec3& size) {
    switch (kind) {
        case ShapeKind::Box:
            return {size, 0.0f};
        case ShapeKind::Sphere:
            return {glm::vec3(size.x), 0.0f};
        case ShapeKind::Capsule: {
            // The floor keeps the division below finite for a zero or negative diameter. For size
            // (0.5, 2) the stretch is 1.5 * 0.5 / 0.5 = 1.5, or 0.75 world units per half, making
            // 0.5 + 1.5 = 2 long. A length below the diameter gives 0, a plain sphere.
            float d = std::max(size.x, 1e-4f);
            // Each half moves by (length - diameter) / 2 in world units, that is / d in mesh units.
            return {glm::vec3(d), std::max(0.0f, (size.y - d) * 0.5f / d)};
        }
        case ShapeKind::Cylinder:
        case ShapeKind::Cone:
            // The cross-section stays circular: size.x is the diameter and size.z is ignored.
            return {glm::vec3(size.x, size.y, size.x), 0.0f};
    }
    return {};
}

}  // namespace engine
