#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Result.h"
#include "engine/scene/ShapeRenderer.h"

namespace content {

/// One solid of a scenery: a prop, a piece of backdrop or a light (a bright shape).
struct StageShapeDef {
    engine::ShapeKind kind = engine::ShapeKind::Box;
    glm::vec3 position{0.0f};  ///< world units, relative to the stage root
    glm::vec3 size{1.0f};      ///< as ShapeRenderer::size
    glm::vec3 eulerDegrees{0.0f};
    glm::vec3 colour{0.8f};  ///< linear RGB
    float shininess = 0.2f;
    bool castShadow = true;
};

/// An onlooker of a scenery: where it stands and how it is dressed.
struct OnlookerDef {
    glm::vec3 position{0.0f};  ///< feet, relative to the stage root
    float height = 1.0f;       ///< scale of the standard 1.75 m figure
    glm::vec3 skin{0.85f, 0.65f, 0.5f};
    glm::vec3 shirt{0.3f, 0.4f, 0.8f};
    glm::vec3 pants{0.2f, 0.2f, 0.25f};
    glm::vec3 hair{0.15f, 0.1f, 0.05f};
};

/// A whole scenery as data (assets/stages/stages.json).
struct StageDef {
    std::string name;                 ///< e.g. "Dojo"
    glm::vec3 sky{0.5f, 0.6f, 0.8f};  ///< background colour for the renderer
    glm::vec3 floorColour{0.5f};
    std::vector<StageShapeDef> shapes;
    std::vector<OnlookerDef> onlookers;
};

/// The file the sceneries are read from, under assets/.
inline constexpr std::string_view kStagesFile = "stages/stages.json";

/// Parses the sceneries document; fails on a missing field or a bad value.
engine::Result<std::vector<StageDef>> ParseStageDefs(std::string_view json);
/// Reads and parses a sceneries file.
engine::Result<std::vector<StageDef>> LoadStageDefs(const std::string& path);

}  // namespace content
