/*
 * Serves assets out of a zip archive through libzip. OpenArchive checks the file size, the entry
 * count and each entry's name, encryption and compression before it hands the open handle to a
 * ZipAssets, which owns it from then on. Read unpacks one entry into memory, and LocalFile writes
 * that result to the cache folder once and remembers the path. Lookups go through Locate, which
 * puts the prefix before the name.
 */
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

#include "engine/assets/AssetFS.h"

namespace engine::assets {

namespace {

// Bounds for the archive itself (outside input): the game's packed assets are a few megabytes.
constexpr std::uintmax_t kMaxArchiveBytes = 1ull << 30;
constexpr zip_int64_t kMaxEntries = 100000;

// The message belongs to the error object, so it is copied into a string before zip_error_fini
// releases it.
std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Entry names become paths when extracted: only plain relative names are ours.
bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 1024 || name.front() == '/') return false;
    // Compares whole path parts, so "a/../b" is refused while "a..b/c" passes.
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    // Read as unsigned, so UTF-8 bytes from 0x80 up are not mistaken for control characters, as
    // negative chars would be.
    for (unsigned char c : name) {
        if (c < ' ' || c == '\\' || c == 0x7f) return false;
    }
    return true;
}

class ZipAssets final : public AssetFS {
public:
    ZipAssets(zip_t* zip, std::string file, std::string cacheDir, std::string prefix)
        : zip_(zip), file_(std::move(file)), cacheDir_(std::move(cacheDir)), prefix_(std::move(prefix)) {}
    ~ZipAssets() override {
        // Closes the archive without writing anything back and frees the handle.
        zip_discard(zip_);
        // Only a folder made by EnsureCache is deleted; one named by the caller stays, with its
        // extracted files.
        if (ownsCache_) {
            std::error_code ec;
            std::filesystem::remove_all(cacheDir_, ec);
        }
    }

    const std::string& Root() const override { return file_; }

    bool Exists(std::string_view name) const override {
        // A name ending in "/" is a folder entry in a zip, not an asset.
        return !name.empty() && name.back() != '/' && Locate(name) >= 0;
    }

    Result<std::string> Read(std::string_view name, std::size_t maxBytes) const override {
        using R = Result<std::string>;
        const std::string shown = "asset " + std::string(name);
        const zip_int64_t index = name.empty() || name.back() == '/' ? -1 : Locate(name);
        if (index < 0) return R::Fail(shown + " is not in " + file_);
        zip_stat_t st;
        zip_stat_init(&st);
        // The size must be known here: both the limit check and the buffer below depend on it.
        if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return R::Fail(shown + " in " + file_ + " is damaged (" + zip_strerror(zip_) + ")");
        // Tested on the recorded size, before memory is taken or data unpacked.
        if (st.size > maxBytes)
            return R::Fail(shown + " in " + file_ + " is " + std::to_string(st.size) + " bytes, over the limit of " +
                           std::to_string(maxBytes));
        zip_file_t* in = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
        if (!in) return R::Fail(shown + " in " + file_ + " is damaged (" + zip_strerror(zip_) + ")");
        // One byte of room past the recorded size: reading to the end is what checks the CRC.
        std::string bytes(static_cast<std::size_t>(st.size) + 1, '\0');
        std::size_t got = 0;
        std::string error;
        while (true) {
            // An entry recorded as 5 bytes gets a buffer of 6: the reads bring 5, then 0 at the
            // end. If a sixth byte arrives the buffer is full and the entry is longer than it
            // claims.
            const zip_int64_t n = zip_fread(in, bytes.data() + got, bytes.size() - got);
            if (n < 0) {
                error = zip_file_strerror(in);
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
            if (got == bytes.size()) {
                error = "longer than its recorded size";
                break;
            }
        }
        const int closed = zip_fclose(in);
        // The first error wins; a failing close counts only when the reads went well.
        if (error.empty() && closed != 0) error = ZipErrorText(closed);
        if (error.empty() && got != st.size) error = "shorter than its recorded size";
        if (!error.empty()) return R::Fail(shown + " in " + file_ + " is damaged (" + error + ")");
        // Drops the spare byte.
        bytes.resize(got);
        return bytes;
    }

    Result<std::string> LocalFile(std::string_view name) override {
        using R = Result<std::string>;
        // Later calls return the remembered path without looking at the disk again.
        if (auto it = extracted_.find(std::string(name)); it != extracted_.end()) return it->second;
        // Read comes before EnsureCache, so a missing or damaged asset creates no cache folder.
        auto bytes = Read(name, kMaxAssetBytes);
        if (!bytes) return R::Fail(bytes.Error());
        if (auto made = EnsureCache(); !made) return R::Fail(made.Error());
        namespace fs = std::filesystem;
        const fs::path target = fs::path(cacheDir_) / std::string(name);
        std::error_code ec;
        // The error is not tested here: without the folder, fopen below fails and reports the
        // asset.
        fs::create_directories(target.parent_path(), ec);
        // Written under a temporary name and renamed when complete, so a write that fails halfway
        // never leaves a partial file at the target path.
        const std::string temp = target.string() + ".part";
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        bool ok = f && std::fwrite(bytes.Value().data(), 1, bytes.Value().size(), f) == bytes.Value().size();
        // Buffered bytes may reach the disk only at the close, so its result counts too. The close
        // stands first in the condition so that it runs even after a failed write.
        if (f) ok = std::fclose(f) == 0 && ok;
        if (ok) fs::rename(temp, target, ec);
        if (!ok || ec) {
            fs::remove(temp, ec);
            return R::Fail("asset " + std::string(name) + ": cannot extract it to " + target.string());
        }
        return extracted_[std::string(name)] = target.string();
    }

private:
    zip_int64_t Locate(std::string_view name) const {
        // Gives -1 when the entry is absent. The joined string also supplies the terminating zero
        // that a string_view lacks.
        return zip_name_locate(zip_, (prefix_ + std::string(name)).c_str(), ZIP_FL_ENC_GUESS);
    }

    Status EnsureCache() {
        // Taken for a caller's folder, and also on later calls once a temporary folder has been
        // made, because cacheDir_ is then set.
        if (!cacheDir_.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(cacheDir_, ec);
            if (std::filesystem::is_directory(cacheDir_, ec)) return Status::Success();
            return Status::Fail("cannot make the asset cache folder " + cacheDir_);
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "counterpose-assets-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
        if (!::mkdtemp(pattern.data())) return Status::Fail("cannot make an asset cache folder in " + pattern);
        cacheDir_ = pattern;
        ownsCache_ = true;
        return Status::Success();
    }

    zip_t* zip_;
    std::string file_;
    std::string cacheDir_;
    std::string prefix_;
    bool ownsCache_ = false;
    // Asset name, without the prefix, to the path of its extracted copy.
    std::map<std::string, std::string> extracted_;
};

}  // namespace

Result<std::unique_ptr<AssetFS>> OpenArchive(const std::string& file, std::string cacheDir, std::string prefix) {
    using R = Result<std::unique_ptr<AssetFS>>;
    const std::string shown = "assets archive " + file;
    std::error_code ec;
    // The error_code overload reports a missing file or a folder through `ec` instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return R::Fail(shown + ": cannot read it (" + ec.message() + ")");
    if (size == 0) return R::Fail(shown + ": the file is empty");
    if (size > kMaxArchiveBytes)
        return R::Fail(shown + ": " + std::to_string(size) + " bytes, over the limit of " +
                       std::to_string(kMaxArchiveBytes));
    int code = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &code);
    if (!zip) return R::Fail(shown + ": " + ZipErrorText(code));
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    std::string problem;
    if (count <= 0) problem = "no entries";
    if (count > kMaxEntries)
        problem = std::to_string(count) + " entries, over the limit of " + std::to_string(kMaxEntries);
    // Stops at the first problem; a bad count found above skips the walk altogether.
    for (zip_int64_t i = 0; problem.empty() && i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME)) {
            problem = "entry " + std::to_string(i) + " is unreadable";
        } else if (!PlainName(st.name)) {
            // The quoted name is cut at 200 bytes to keep the message short.
            problem = "the entry name \"" + std::string(st.name).substr(0, 200) + "\" is not a plain relative path";
        } else if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            problem = "the entry " + std::string(st.name) + " is encrypted";
        } else if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
            problem = "the entry " + std::string(st.name) + " uses an unknown compression";
        }
    }
    if (!problem.empty()) {
        // No ZipAssets owns the handle yet, so it has to be released here.
        zip_discard(zip);
        return R::Fail(shown + ": " + problem);
    }
    return R(std::make_unique<ZipAssets>(zip, file, std::move(cacheDir), std::move(prefix)));
}

}  // namespace engine::assets
