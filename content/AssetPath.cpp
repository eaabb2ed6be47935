#include "content/AssetPath.h"

#include <cstdlib>

namespace content {

std::string AssetPath(std::string_view relative) {
    const char* env = std::getenv("CP_SOURCE_DIR");
    std::string root = env && *env ? std::string(env) : std::string(CP_DEFAULT_SOURCE_DIR);
    if (!root.empty() && root.back() != '/') root += '/';
    return root + "assets/" + std::string(relative);
}

}  // namespace content
