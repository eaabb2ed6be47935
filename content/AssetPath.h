#pragma once

#include <string>
#include <string_view>

namespace content {

/// Full path of a file in the assets folder ("figures/models.json"): under $CP_SOURCE_DIR when set
/// (tests and tools point it at a tree), else under the source tree this build was configured from.
std::string AssetPath(std::string_view relative);

}  // namespace content
