#pragma once

#include <string>
#include <string_view>

namespace content {

/// Path of a file under the source tree's assets/ folder: $CP_SOURCE_DIR when set, else the source
/// folder this library was built from.
std::string StageAssetPath(std::string_view relative);

}  // namespace content
