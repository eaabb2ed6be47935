#pragma once

#include <optional>
#include <string>

#include "content/figures/FigureModelDef.h"

namespace content {

/// Parses a models file ({"attackers": [...], "defenders": [...]}; every field but "name" optional,
/// missing ones keep FigureModelDef's defaults). nullopt and a reason in *error on bad JSON or shape.
[[nodiscard]] std::optional<FigureModelSet> ParseFigureModels(const std::string& text, std::string* error = nullptr);

/// Reads and parses assets/figures/models.json once; later calls return the same set. A missing or
/// bad file logs one line and gives empty lists.
const FigureModelSet& FigureModels();

}  // namespace content
