#pragma once

#include <string>
#include <string_view>

namespace content {

/// Full path of a file in the source tree's assets folder ("figures/models.json"). The tree is
/// $CP_SOURCE_DIR when set (tests set it), else the one this build was configured from.
std::string AssetPath(std::string_view relative);

}  // namespace content
