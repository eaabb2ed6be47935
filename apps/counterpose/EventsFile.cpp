#include "apps/counterpose/EventsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/platform/Events.h"

namespace app::EventsFile {
namespace {

struct EventsFileState {
    std::FILE* file = nullptr;
    bool ownsFile = false;
    std::string path;
    std::string error;  ///< the first failure, empty while every line got out
    int logSink = 0;
    std::function<void(const nlohmann::json&)> listener;

    EventsFileState() = default;
    EventsFileState(const EventsFileState&) = delete;
    EventsFileState& operator=(const EventsFileState&) = delete;
    ~EventsFileState() {
        if (file && ownsFile) std::fclose(file);
    }
};

EventsFileState& State() { return engine::Context::Current().Get<EventsFileState>(); }

void Fail(EventsFileState& s) {
    if (s.error.empty()) s.error = std::strerror(errno ? errno : EIO);
}

void Write(const nlohmann::json& line) {
    EventsFileState& s = State();
    // The session's drivers first: what they log in answer lands before the event, as with the engine's sink.
    if (s.listener) s.listener(line);
    // After a failure the file is incomplete anyway; the end of the run says so once.
    if (!s.file || !s.error.empty()) return;
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), s.file) != text.size() || std::fflush(s.file) != 0) Fail(s);
}

}  // namespace

bool Open(const std::string& path) {
    std::string ignored;
    Close(ignored);
    EventsFileState& s = State();
    s.path = path;
    s.error.clear();
    if (path == "-") {
        s.file = stdout;
        s.ownsFile = false;
    } else {
        s.file = std::fopen(path.c_str(), "w");
        s.ownsFile = true;
        if (!s.file) return false;
    }
    engine::Events::SetListener(Write);
    s.logSink = engine::AddLogSink([](std::string_view text) {
        engine::Events::Emit("log", {{"text", std::string(text)}});
    });
    return true;
}

void SetListener(std::function<void(const nlohmann::json&)> listener) {
    EventsFileState& s = State();
    s.listener = std::move(listener);
    // Without a file the listener hears the events straight from the engine.
    if (!s.file) engine::Events::SetListener(s.listener);
}

bool Close(std::string& error) {
    EventsFileState& s = State();
    if (s.logSink) engine::RemoveLogSink(s.logSink);
    s.logSink = 0;
    if (!s.file) return true;
    engine::Events::SetListener(s.listener);
    errno = 0;
    if (s.ownsFile) {
        if (std::fclose(s.file) != 0) Fail(s);
    } else if (std::fflush(s.file) != 0) {
        Fail(s);
    }
    s.file = nullptr;
    if (s.error.empty()) return true;
    error = "the events written to " + s.path + " are incomplete: " + s.error;
    return false;
}

}  // namespace app::EventsFile
