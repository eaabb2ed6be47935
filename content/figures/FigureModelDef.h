#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "content/figures/FigureSkeleton.h"

namespace content {

/// What a figure wears, as colours (linear RGB) and a few styles. Unknown styles draw nothing.
struct FigureLook {
    glm::vec3 skin{0.8f, 0.6f, 0.45f};
    glm::vec3 shirt{0.5f};
    glm::vec3 trousers{0.2f};
    glm::vec3 shoes{0.1f};
    glm::vec3 gloves{0.7f, 0.1f, 0.1f};
    glm::vec3 hair{0.1f};
    glm::vec3 hat{0.2f, 0.2f, 0.6f};
    glm::vec3 belt{0.05f};
    std::string sleeves = "short";    ///< "long", "short" or "none" (a vest)
    std::string legs = "long";        ///< "long" trousers or "shorts"
    std::string glovesKind = "none";  ///< "boxing", "wraps" or "none" (bare hands)
    std::string hairStyle = "short";  ///< "short", "bald", "mohawk", "ponytail", "long"
    std::string hatKind = "none";     ///< "none", "cap", "beanie", "headband"
    bool hasBelt = false;
    float girth = 1.0f;     ///< thickness of limbs and torso (1: average build)
    float headSize = 1.0f;  ///< head diameter scale
};

/// One character model: a name, measurements and a look.
struct FigureModelDef {
    std::string name;
    FigureProportions proportions;
    FigureLook look;
};

/// The model lists of both sides.
struct FigureModelSet {
    std::vector<FigureModelDef> attackers;
    std::vector<FigureModelDef> defenders;
};

}  // namespace content
