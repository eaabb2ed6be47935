#include "content/sounds/SoundClips.h"

#include <cassert>
#include <cstdlib>

namespace content {

std::string SoundAssetPath(std::string_view relative) {
  const char* env = std::getenv("CP_SOURCE_DIR");
  std::string root = env && *env ? env : CP_SOUNDS_SOURCE_DIR;
  return root + "/assets/" + std::string(relative);
}

std::string SoundClipPath(int id) {
  if (id == kButtonClickId) return SoundAssetPath(kButtonClickFile);
  assert(id >= 0 && id < static_cast<int>(kSoundClips.size()));
  return SoundAssetPath(kSoundClips[static_cast<size_t>(id)].file);
}

}  // namespace content
