#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/ShapeRenderer.h"

namespace engine {

/// A vertex of a unit solid. `cap` is +1 / -1 on a capsule's upper / lower hemisphere: the vertex
/// shader pushes those along y to stretch the sphere into a capsule of any length.
struct ShapeVertex {
    glm::vec3 position;
    glm::vec3 normal;
    float cap = 0.0f;
};

/// A triangle mesh of one unit solid, CPU side.
struct ShapeMesh {
    std::vector<ShapeVertex> vertices;
    std::vector<uint32_t> indices;
};

/// The unit solid of `kind`, sized so that the ShapeRenderer's `size` is its scale: a box of extents 1,
/// sphere and capsule of diameter 1 (the capsule's length comes from the shader), cylinder and cone of
/// diameter 1 and height 1 centred on the origin, the cone's apex up. Round solids have `slices`
/// segments around (at least 3; spheres half as many from pole to pole): fewer for small, far solids.
ShapeMesh MakeShapeMesh(ShapeKind kind, int slices = 32);

/// The unit box with its faces cut into a grid, `cells` along x, y and z (at least 1): for lighting
/// computed per vertex.
ShapeMesh MakeBoxGridMesh(glm::ivec3 cells);

/// The scale and the capsule stretch for a shape of `size`: the stretch is how far each hemisphere
/// moves along y, in mesh units.
struct ShapeScale {
    glm::vec3 scale{1.0f};
    float capsuleStretch = 0.0f;
};
ShapeScale ScaleForShape(ShapeKind kind, const glm::vec3& size);

}  // namespace engine
