#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine::assets {

/// The most an asset read takes unless the caller says less: every asset of the game is far smaller.
inline constexpr std::size_t kMaxAssetBytes = 64u << 20;

/// Where the game's read-only data lives: a folder (the desktop) or a zip archive (the package). Names
/// are relative and use "/" ("figures/models.json"); the full path of an asset is Root() + "/" + name,
/// so a path reads the same whichever backing holds it.
class AssetFS {
public:
    virtual ~AssetFS() = default;
    /// The folder, or the archive file, the names are relative to.
    virtual const std::string& Root() const = 0;
    virtual bool Exists(std::string_view name) const = 0;
    /// The whole asset; fails, naming the asset, when it is missing, damaged or over `maxBytes`.
    virtual Result<std::string> Read(std::string_view name, std::size_t maxBytes = kMaxAssetBytes) const = 0;
    /// A file on disk with the asset's bytes, for libraries that open files themselves (the video
    /// decoder): the file itself in a folder, a copy extracted once in the archive's cache folder.
    virtual Result<std::string> LocalFile(std::string_view name) = 0;
};

/// The folder backing; nothing is checked until a read.
std::unique_ptr<AssetFS> OpenFolder(std::string root);
/// The archive backing: the zip's directory is read and checked now (a damaged or foreign file fails
/// here, naming it). Extracted copies go to `cacheDir` (default: a fresh folder under the temporary
/// folder, removed with the backing). Names are looked up under `prefix`: an APK keeps them in "assets/".
Result<std::unique_ptr<AssetFS>> OpenArchive(const std::string& file, std::string cacheDir = "",
                                             std::string prefix = "");
/// A folder, or an archive when `path` is a regular file; "FILE!/FOLDER" is the folder inside the
/// archive FILE ("base.apk!/assets" on the phone).
Result<std::unique_ptr<AssetFS>> Open(const std::string& path);

/// Makes `fs` the assets of the process (nullptr: none, paths read from disk as they stand). The game
/// has one set of assets for its whole run, so the mount is process-wide, as the content's caches are.
void Mount(std::shared_ptr<AssetFS> fs);
AssetFS* Mounted();

/// Reads by full path: a path under the mounted root goes to its backing, any other to the disk.
Result<std::string> ReadFile(const std::string& path, std::size_t maxBytes = kMaxAssetBytes);
bool FileExists(const std::string& path);
/// A disk file with the bytes of `path` (see AssetFS::LocalFile).
Result<std::string> LocalFile(const std::string& path);

/// Mounts for a scope and puts the previous mount back (tests).
class ScopedMount {
public:
    explicit ScopedMount(std::shared_ptr<AssetFS> fs);
    ~ScopedMount();
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

private:
    std::shared_ptr<AssetFS> previous_;
};

}  // namespace engine::assets
