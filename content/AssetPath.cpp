/*
 * Joins asset names to one of three roots by plain string work, without checking that the file
 * exists.
 */
#include "content/AssetPath.h"

#include <cstdlib>

#include "engine/assets/AssetFS.h"

namespace content {

std::string AssetPath(std::string_view relative) {
    if (const engine::assets::AssetFS* fs = engine::assets::Mounted()) return fs->Root() + "/" + std::string(relative);
    const char* env = std::getenv("CP_SOURCE_DIR");
    std::string root = env && *env ? std::string(env) : std::string(CP_DEFAULT_SOURCE_DIR);
    // A root of "/src" and one of "/src/" both give "/src/assets/".
    if (!root.empty() && root.back() != '/') root += '/';
    return root + "assets/" + std::string(relative);
}

}  // namespace content
