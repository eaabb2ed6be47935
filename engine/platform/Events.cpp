#include "engine/platform/Events.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine::Events {
namespace {

// The events sink of a context: the JSON Lines file and the listener.
struct EventsState {
    std::FILE* file = nullptr;
    bool ownsFile = false;
    std::string path;
    std::string error;  // the first failure, empty while every line got out
    int logSink = 0;    // in the same context's log sinks, which go with it
    std::function<void(const nlohmann::json&)> listener;

    EventsState() = default;
    EventsState(const EventsState&) = delete;
    EventsState& operator=(const EventsState&) = delete;
    ~EventsState() {
        if (file && ownsFile) std::fclose(file);
    }
};

EventsState& State() { return Context::Current().Get<EventsState>(); }

void Fail(EventsState& s) {
    if (s.error.empty()) s.error = std::strerror(errno ? errno : EIO);
}

}  // namespace

bool Open(const std::string& path) {
    std::string ignored;
    Close(ignored);
    EventsState& s = State();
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
    s.logSink = AddLogSink([](std::string_view text) { Emit("log", {{"text", std::string(text)}}); });
    return true;
}

bool Close(std::string& error) {
    EventsState& s = State();
    if (s.logSink) RemoveLogSink(s.logSink);
    s.logSink = 0;
    if (!s.file) return true;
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

bool IsOpen() { return State().file != nullptr; }

void SetListener(std::function<void(const nlohmann::json&)> listener) { State().listener = std::move(listener); }

void Emit(std::string_view event, const nlohmann::json& fields) {
    EventsState& s = State();
    if (!s.file && !s.listener) return;
    nlohmann::json line = {{"event", std::string(event)}, {"t", Time::GameTime()}, {"frame", Time::FrameCount()}};
    if (fields.is_object()) {
        for (auto& [k, v] : fields.items()) line[k] = v;
    }
    // The listener first: what it logs in answer lands before the event.
    if (s.listener) s.listener(line);
    // After a failure the file is incomplete anyway; the close says so once.
    if (s.file && s.error.empty()) {
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += '\n';
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), s.file) != text.size() || std::fflush(s.file) != 0) Fail(s);
    }
}

}  // namespace engine::Events
