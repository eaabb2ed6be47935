#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Result.h"

namespace content {

/// Path of a file under assets/attacks/: below $CP_SOURCE_DIR when set, else below the source tree this
/// library was built from.
std::string AttackAssetPath(std::string_view relative);

/// Reads and parses a JSON file of assets/attacks/; fails with the path and the parser's message.
engine::Result<nlohmann::json> ReadAttackJson(std::string_view relative);

}  // namespace content
