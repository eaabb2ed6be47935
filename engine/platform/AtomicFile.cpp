/*
 * Replaces, reads, cleans up and sets aside whole files through POSIX calls. A write goes to a
 * uniquely named temporary, is synced and then renamed over the target, so a failure before the
 * rename leaves the target as it was. The sweep for stale files recognises leftovers by the name
 * pattern the writer uses, so the two must change together. The only state shared between calls is
 * the counter behind the temporary names.
 */
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace engine {
namespace {

std::string ErrorText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// A write may take fewer bytes than asked, so the view shrinks by what was accepted and the loop
// goes on: 10 bytes with 4 taken leaves 6. An interrupted call is repeated; empty data succeeds
// without a call.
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

std::atomic<unsigned> tempCount{0};

}  // namespace

std::string TempNameFor(const std::string& path) {
    // Unique per process and write: two writers of one file never share a temporary.
    return path + ".tmp-" + std::to_string(static_cast<long long>(::getpid())) + "-" +
           std::to_string(tempCount.fetch_add(1) + 1);
}

Status WriteFileAtomic(const std::string& path, std::string_view contents) {
    std::string tmp = TempNameFor(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Status::Fail(ErrorText("cannot create", tmp));
    // The sync must succeed before the rename, or a crash could leave the final name on data that
    // never reached the disk.
    bool ok = WriteAll(fd, contents) && ::fsync(fd) == 0;
    // Built before close and unlink, which may overwrite errno.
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
    // Asked before fclose, after which the stream may no longer be used.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return Result<std::string>::Fail("cannot read " + path);
    return out;
}

int RemoveStaleTemps(const std::string& folder) {
    std::error_code ec;
    int removed = 0;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t at = name.rfind(".tmp-");
        if (at == std::string::npos || at == 0) continue;
        // Only our own pattern: ".tmp-<digits>-<digits>".
        const std::string tail = name.substr(at + 5);
        const size_t dash = tail.find('-');
        auto digits = [](const std::string& t) {
            return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
        };
        // "prefs.json.tmp-812-3" gives the tail "812-3" and passes; "a.tmp-812" has no second
        // dash, and "a.tmp-1-2-3" leaves "2-3" after the first one, so both files stay.
        if (dash == std::string::npos || !digits(tail.substr(0, dash)) || !digits(tail.substr(dash + 1))) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string MoveAside(const std::string& path) {
    std::string target = path + ".broken-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    // A name already taken gets "-1", then "-2", since rename would silently replace an earlier
    // copy set aside in the same second.
    for (int i = 1; FileExists(target); ++i) {
        target =
            path + ".broken-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" + std::to_string(i);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) return "";
    // A database's journal belongs to it: left behind, it would be replayed into the fresh file.
    for (const char* side : {"-journal", "-wal", "-shm"}) {
        if (FileExists(path + side)) ::rename((path + side).c_str(), (target + side).c_str());
    }
    return target;
}

}  // namespace engine
