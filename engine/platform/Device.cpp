/*
 * Keeps the per-context device state (data folder, folder lock, language override, install id,
 * screen sleep flag) and answers questions about the host through POSIX calls, environment
 * variables and /proc. The state hangs off the current Context, and the folder and the id are
 * worked out on first request, then cached. The lock, the id file and the preferences all depend
 * on the data folder, so changing the folder drops the lock, forgets the id and reloads the
 * preferences.
 */
#include "engine/platform/Device.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#if defined(__SANITIZE_ADDRESS__)
// From the address checker's runtime (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Prefs.h"

namespace engine::Device {
namespace {

// The device as a context sees it: its data folder, language override, id and screen sleep.
struct DeviceState {
    // Empty until DataFolder or SetDataFolder fills it in.
    std::string dataFolder;
    std::string languageOverride;
    std::string deviceId;
    bool screenSleepAllowed = true;
    int lockFd = -1;  ///< the data folder, held locked for the run
    DeviceState() = default;
    DeviceState(const DeviceState&) = delete;
    DeviceState& operator=(const DeviceState&) = delete;
    // The state owns the descriptor, hence no copying: two copies would close the same number
    // twice.
    ~DeviceState() { Unlock(); }
    void Unlock() {
        if (lockFd >= 0) ::close(lockFd);  // closing drops the lock
        lockFd = -1;
    }
};

DeviceState& State() { return Context::Current().Get<DeviceState>(); }

// A variable that is set but empty counts as unset. With neither variable usable the result is
// relative to the working directory, "./.local/share/counterpose".
std::string DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/counterpose";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/counterpose";
}

// A folder that already exists is no error; a failure is only logged, and the caller carries on
// with the path.
void EnsureFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) Log("cannot create data folder " + path + ": " + ec.message());
}

// "zh_TW.UTF-8" or "zh_Hant" -> "zh-TW", "zh-Hant"; "C" and "POSIX" mean English.
std::string PosixToTag(std::string value) {
    // The cut comes before the comparison below, so "C.UTF-8" becomes "C" and then "en", while
    // "de_DE@euro" gives "de-DE".
    auto cut = value.find_first_of(".@:");
    if (cut != std::string::npos) value.resize(cut);
    for (char& c : value) {
        if (c == '_') c = '-';
    }
    if (value.empty() || value == "C" || value == "POSIX") return "en";
    return value;
}

}  // namespace

const std::string& DataFolder() {
    DeviceState& s = State();
    if (s.dataFolder.empty()) {
        s.dataFolder = DefaultDataFolder();
        EnsureFolder(s.dataFolder);
    }
    return s.dataFolder;
}

void SetDataFolder(const std::string& path) {
    DeviceState& s = State();
    // The held lock belongs to the old folder, so it goes before the name changes.
    if (path != s.dataFolder) s.Unlock();
    s.dataFolder = path;
    while (s.dataFolder.size() > 1 && s.dataFolder.back() == '/') s.dataFolder.pop_back();
    EnsureFolder(s.dataFolder);
    // The id is stored inside the folder; clearing it makes UniqueIdentifier read or create the
    // new folder's own.
    s.deviceId.clear();
    Prefs::Reload();
}

Status LockDataFolder(double waitSeconds) {
    DeviceState& s = State();
    const std::string& folder = DataFolder();
    // A repeated call must stop here: flock treats a second open of the folder as a rival, even
    // within one process.
    if (s.lockFd >= 0) return Status::Success();
    // The folder itself carries the lock: it needs no file, so a read-only folder can be locked too.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Status::Fail("cannot open the data folder " + folder + ": " + std::strerror(errno));
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(0.0, waitSeconds));
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only a held lock or an interrupting signal is worth another try. The deadline is tested
        // after an attempt, so a wait of 0 still tries once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
            // errno is read before close, which may overwrite it.
            const bool busy = errno == EWOULDBLOCK;
            const std::string why = busy ? "it is in use by another run of the game" : std::strerror(errno);
            ::close(fd);
            return Status::Fail("cannot lock the data folder " + folder + ": " + why);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    s.lockFd = fd;
    return Status::Success();
}

std::string SystemLanguage() {
    DeviceState& s = State();
    if (!s.languageOverride.empty()) return s.languageOverride;
    // POSIX precedence: LC_ALL outranks LC_MESSAGES, which outranks LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return PosixToTag(v);
    }
    return "en";
}

void SetLanguageOverride(const std::string& tag) { State().languageOverride = tag; }

const std::string& UniqueIdentifier() {
    DeviceState& s = State();
    if (!s.deviceId.empty()) return s.deviceId;
    std::string path = DataFolder() + "/device-id";
    // Anything after the first 32 characters, such as a trailing newline, is dropped; a shorter
    // file is replaced with a new id.
    if (auto text = ReadWholeFile(path); text && text.Value().size() >= 32) {
        s.deviceId = text.Value().substr(0, 32);
        return s.deviceId;
    }
    unsigned char bytes[16] = {};
    bool got = false;
    if (std::FILE* f = std::fopen("/dev/urandom", "rb")) {
        got = std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes;
        std::fclose(f);
    }
    if (!got) {
        for (auto& b : bytes) b = static_cast<unsigned char>(std::rand());
    }
    static const char* hex = "0123456789abcdef";
    s.deviceId.clear();
    // High half first: 0xAF gives "a" (10), then "f" (15), so 16 bytes make 32 digits.
    for (unsigned char b : bytes) {
        s.deviceId += hex[b >> 4];
        s.deviceId += hex[b & 15];
    }
    // If saving fails, this id still holds for the run through the cached copy.
    if (Status st = WriteFileAtomic(path, s.deviceId); !st) Log("device id not saved: " + st.Error());
    return s.deviceId;
}

std::string Name() {
    // The last byte stays zero, since gethostname need not terminate a truncated name.
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "desktop";
    return buf;
}

long ResidentMemoryKB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // statm counts pages: with 4096-byte pages, 2560 resident pages give 2560 * 4 = 10240 KB.
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

long HeapInUseKB() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped apart from the arena and counted apart from it.
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
}

void ReleaseFreeMemory() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    ::malloc_trim(0);
#endif
}

void SetScreenSleepAllowed(bool allowed) { State().screenSleepAllowed = allowed; }
bool ScreenSleepAllowed() { return State().screenSleepAllowed; }

}  // namespace engine::Device
