/*
 * Makes a uniquely named folder on construction and hands out paths under it that last until
 * destruction.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

/// A fresh folder under /tmp, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cp-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the writable buffer.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy's destructor would delete the folder the original still uses.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace testsupport
