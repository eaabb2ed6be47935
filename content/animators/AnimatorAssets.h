#pragma once

#include <string>
#include <string_view>

namespace content {

/// Path of a file under the source tree's assets/ folder: $CP_SOURCE_DIR when set (tests, tools), else
/// the source folder this library was built from.
std::string AnimatorAssetPath(std::string_view relative);

}  // namespace content
