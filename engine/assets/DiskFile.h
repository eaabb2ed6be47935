#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Result.h"

namespace engine::assets::detail {

/// The whole file at `path`, at most `maxBytes`; errors name the path.
Result<std::string> ReadDiskFile(const std::string& path, std::size_t maxBytes);

}  // namespace engine::assets::detail
