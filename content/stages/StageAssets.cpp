/*
 * Resolves asset paths against the source tree; an empty CP_SOURCE_DIR counts as unset, leaving
 * the compiled-in folder.
 */
#include "content/stages/StageAssets.h"

#include <cstdlib>

namespace content {

std::string StageAssetPath(std::string_view relative) {
  const char* env = std::getenv("CP_SOURCE_DIR");
  std::string root = env && *env ? env : CP_STAGES_SOURCE_DIR;
  return root + "/assets/" + std::string(relative);
}

}  // namespace content
