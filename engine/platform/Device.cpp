#include "engine/platform/Device.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// From the address checker's runtime (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Prefs.h"

namespace engine::Device {
namespace {

std::string g_dataFolder;
std::string g_languageOverride;
std::string g_deviceId;
bool g_screenSleepAllowed = true;

std::string DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/counterpose";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/counterpose";
}

void EnsureFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) Log("cannot create data folder " + path + ": " + ec.message());
}

// "zh_TW.UTF-8" or "zh_Hant" -> "zh-TW", "zh-Hant"; "C" and "POSIX" mean English.
std::string PosixToTag(std::string value) {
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
    if (g_dataFolder.empty()) {
        g_dataFolder = DefaultDataFolder();
        EnsureFolder(g_dataFolder);
    }
    return g_dataFolder;
}

void SetDataFolder(const std::string& path) {
    g_dataFolder = path;
    while (g_dataFolder.size() > 1 && g_dataFolder.back() == '/') g_dataFolder.pop_back();
    EnsureFolder(g_dataFolder);
    g_deviceId.clear();
    Prefs::Reload();
}

std::string SystemLanguage() {
    if (!g_languageOverride.empty()) return g_languageOverride;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return PosixToTag(v);
    }
    return "en";
}

void SetLanguageOverride(const std::string& tag) { g_languageOverride = tag; }

const std::string& UniqueIdentifier() {
    if (!g_deviceId.empty()) return g_deviceId;
    std::string path = DataFolder() + "/device-id";
    if (auto text = ReadWholeFile(path); text && text.Value().size() >= 32) {
        g_deviceId = text.Value().substr(0, 32);
        return g_deviceId;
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
    g_deviceId.clear();
    for (unsigned char b : bytes) {
        g_deviceId += hex[b >> 4];
        g_deviceId += hex[b & 15];
    }
    if (Status st = WriteFileAtomic(path, g_deviceId); !st) Log("device id not saved: " + st.Error());
    return g_deviceId;
}

std::string Name() {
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
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

long HeapInUseKB() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks / 1024);
#endif
}

void SetScreenSleepAllowed(bool allowed) { g_screenSleepAllowed = allowed; }
bool ScreenSleepAllowed() { return g_screenSleepAllowed; }

}  // namespace engine::Device
