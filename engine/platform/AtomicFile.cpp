#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace engine {
namespace {

std::string ErrorText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

Status WriteFileAtomic(const std::string& path, std::string_view contents) {
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Status::Fail(ErrorText("cannot create", tmp));
    bool ok = WriteAll(fd, contents) && ::fsync(fd) == 0;
    std::string error = ok ? "" : ErrorText("cannot write", tmp);
    ::close(fd);
    if (!ok) {
        ::unlink(tmp.c_str());
        return Status::Fail(error);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = ErrorText("cannot replace", path);
        ::unlink(tmp.c_str());
        return Status::Fail(error);
    }
    // Make the rename itself durable.
    std::string dir = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return Status::Success();
}

Result<std::string> ReadWholeFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Result<std::string>::Fail(ErrorText("cannot open", path));
    std::string out;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return Result<std::string>::Fail("cannot read " + path);
    return out;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string MoveAside(const std::string& path) {
    std::string target = path + ".broken-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int i = 1; FileExists(target); ++i) {
        target =
            path + ".broken-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" + std::to_string(i);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) return "";
    return target;
}

}  // namespace engine
