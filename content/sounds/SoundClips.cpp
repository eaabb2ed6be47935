/*
 * Maps a sound id to its clip's full path, handling the click first because its id of -1 is no
 * table index.
 */
#include "content/sounds/SoundClips.h"

#include "content/AssetPath.h"

#include <cassert>
#include <cstdlib>

namespace content {

std::string SoundClipPath(int id) {
    if (id == kButtonClickId) return AssetPath(kButtonClickFile);
    assert(id >= 0 && id < static_cast<int>(kSoundClips.size()));
    return AssetPath(kSoundClips[static_cast<size_t>(id)].file);
}

}  // namespace content
