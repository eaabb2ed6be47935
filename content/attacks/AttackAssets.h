#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Result.h"

namespace content {

/// Reads and parses a JSON file of assets/attacks/; fails with the path and the parser's message.
engine::Result<nlohmann::json> ReadAttackJson(std::string_view relative);

}  // namespace content
