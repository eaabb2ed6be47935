/*
 * Routes reads by full path to the mounted asset backing or to the plain disk. A single static
 * shared pointer holds the mount; ReadFile, FileExists and LocalFile first ask UnderMount and fall
 * back to the disk when the path lies elsewhere or nothing is mounted. Open picks the backing from
 * the form of the path. ScopedMount swaps the mount and puts the old one back, so nested scopes
 * must end in reverse order.
 */
#include "engine/assets/AssetFS.h"

#include <filesystem>
#include <utility>

#include "engine/assets/DiskFile.h"

namespace engine::assets {

namespace {

std::shared_ptr<AssetFS>& MountSlot() {
    static std::shared_ptr<AssetFS> mounted;
    return mounted;
}

// The asset name of a path under the mounted root, or nothing for a path elsewhere.
bool UnderMount(const std::string& path, std::string_view& name) {
    AssetFS* fs = Mounted();
    if (!fs) return false;
    const std::string& root = fs->Root();
    // With root "data", "data/a.png" passes as "a.png"; "data", "data/" and "database/a" do not.
    if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
        return false;
    // The name is a view into `path`, so it must not outlive that string.
    name = std::string_view(path).substr(root.size() + 1);
    return true;
}

}  // namespace

Result<std::unique_ptr<AssetFS>> Open(const std::string& path) {
    using R = Result<std::unique_ptr<AssetFS>>;
    // "base.apk!/assets": the folder inside an archive, as the package holds them.
    if (auto bang = path.find("!/"); bang != std::string::npos) {
        // "base.apk!/assets/" gives prefix "assets/": the slash is put back because lookups join
        // prefix and name directly.
        std::string prefix = path.substr(bang + 2);
        while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
        if (prefix.empty()) return OpenArchive(path.substr(0, bang));
        return OpenArchive(path.substr(0, bang), "", prefix + "/");
    }
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) return R(OpenFolder(path));
    if (std::filesystem::is_regular_file(status)) return OpenArchive(path);
    return R::Fail("assets " + path + ": no such folder or archive");
}

void Mount(std::shared_ptr<AssetFS> fs) { MountSlot() = std::move(fs); }

AssetFS* Mounted() { return MountSlot().get(); }

Result<std::string> ReadFile(const std::string& path, std::size_t maxBytes) {
    std::string_view name;
    if (UnderMount(path, name)) return Mounted()->Read(name, maxBytes);
    return detail::ReadDiskFile(path, maxBytes);
}

bool FileExists(const std::string& path) {
    std::string_view name;
    if (UnderMount(path, name)) return Mounted()->Exists(name);
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

Result<std::string> LocalFile(const std::string& path) {
    std::string_view name;
    if (UnderMount(path, name)) return Mounted()->LocalFile(name);
    if (!FileExists(path)) return Result<std::string>::Fail("no file " + path);
    return path;
}

ScopedMount::ScopedMount(std::shared_ptr<AssetFS> fs) : previous_(MountSlot()) { Mount(std::move(fs)); }

ScopedMount::~ScopedMount() { Mount(std::move(previous_)); }

}  // namespace engine::assets
