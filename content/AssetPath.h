#pragma once

#include <string>
#include <string_view>

namespace content {

/// Full path of an asset ("figures/models.json"): under the mounted assets (a folder or the packed
/// archive, see engine/assets) when there are any; else under $CP_SOURCE_DIR/assets when set (tests and
/// tools point it at a tree), else under the source tree this build was configured from. Read it with
/// engine::assets::ReadFile, which knows the archive.
std::string AssetPath(std::string_view relative);

}  // namespace content
