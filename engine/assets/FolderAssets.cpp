/*
 * Serves assets straight from a folder and holds the disk reader that full-path reads outside a
 * mount also use. FolderAssets joins its root and the asset name into a path for each call and
 * keeps no other state, so changes on disk show at the next read.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/assets/AssetFS.h"
#include "engine/assets/DiskFile.h"

namespace engine::assets {

namespace detail {

Result<std::string> ReadDiskFile(const std::string& path, std::size_t maxBytes) {
    using R = Result<std::string>;
    std::error_code ec;
    // On POSIX systems fopen can open a folder for reading and fail only at the first read, so
    // this test comes first to give a clear message.
    if (std::filesystem::is_directory(path, ec)) return R::Fail("cannot read " + path + ": it is a folder");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return R::Fail("cannot read " + path + " (" + std::strerror(errno) + ")");
    std::string bytes;
    char chunk[16384];
    bool tooLarge = false;
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, f)) {
        // Checked before appending, so `bytes` never grows past the limit; a file of exactly
        // maxBytes passes.
        if (bytes.size() + n > maxBytes) {
            tooLarge = true;
            break;
        }
        bytes.append(chunk, n);
    }
    // fread returns 0 both at the end and on an error; only the stream can tell them apart, so ask
    // before closing it.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge) return R::Fail(path + " is over the limit of " + std::to_string(maxBytes) + " bytes");
    if (failed) return R::Fail("cannot read " + path + " (read error)");
    return bytes;
}

}  // namespace detail

namespace {

class FolderAssets final : public AssetFS {
public:
    // "data//" becomes "data", since full paths add their own slash; a lone "/" stays.
    explicit FolderAssets(std::string root) : root_(std::move(root)) {
        while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    }
    const std::string& Root() const override { return root_; }
    bool Exists(std::string_view name) const override {
        std::error_code ec;
        return std::filesystem::is_regular_file(PathOf(name), ec);
    }
    Result<std::string> Read(std::string_view name, std::size_t maxBytes) const override {
        return detail::ReadDiskFile(PathOf(name), maxBytes);
    }
    Result<std::string> LocalFile(std::string_view name) override {
        std::string path = PathOf(name);
        if (!Exists(name)) return Result<std::string>::Fail("asset " + std::string(name) + " is not in " + root_);
        return path;
    }

private:
    std::string PathOf(std::string_view name) const { return root_ + "/" + std::string(name); }
    std::string root_;
};

}  // namespace

std::unique_ptr<AssetFS> OpenFolder(std::string root) { return std::make_unique<FolderAssets>(std::move(root)); }

}  // namespace engine::assets
