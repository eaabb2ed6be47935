#include "engine/platform/LogFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/core/Context.h"
#include "engine/core/Log.h"

namespace engine::LogFile {
namespace {

// The log file of a context (its sink lives in the same context's log sinks).
struct State {
    std::FILE* file = nullptr;
    std::string path;
    std::uintmax_t maxBytes = kDefaultMaxBytes;
    std::uintmax_t written = 0;
    int sink = 0;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (file) std::fclose(file);
    }
};

State& Current() { return Context::Current().Get<State>(); }

// Moves the file (if any) to "<path>.1", replacing the older one, and starts an empty file.
bool StartFile(State& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.written = 0;
    std::error_code ec;
    if (std::filesystem::exists(s.path, ec)) std::filesystem::rename(s.path, s.path + ".1", ec);
    s.file = std::fopen(s.path.c_str(), "w");
    return s.file != nullptr;
}

void Write(std::string_view text) {
    State& s = Current();
    if (!s.file) return;
    // A single line longer than a whole file is cut to fit.
    text = text.substr(0, static_cast<size_t>(s.maxBytes - 1));
    const std::uintmax_t need = text.size() + 1;
    if (s.written > 0 && s.written + need > s.maxBytes && !StartFile(s)) return;
    std::fwrite(text.data(), 1, text.size(), s.file);
    std::fputc('\n', s.file);
    std::fflush(s.file);
    s.written += need;
}

}  // namespace

bool Open(const std::string& path, std::uintmax_t maxBytes) {
    State& s = Current();
    if (s.file && s.path == path) {
        // The same run asking again (a window that fell back to a headless run): one file per run.
        s.maxBytes = std::max<std::uintmax_t>(maxBytes, 256);
        return true;
    }
    Close();
    s.path = path;
    s.maxBytes = std::max<std::uintmax_t>(maxBytes, 256);
    if (!StartFile(s)) {
        s.path.clear();
        return false;
    }
    s.sink = AddLogSink(Write);
    return true;
}

void Close() {
    State& s = Current();
    if (s.sink) RemoveLogSink(s.sink);
    s.sink = 0;
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path.clear();
}

const std::string& Path() { return Current().path; }

}  // namespace engine::LogFile
