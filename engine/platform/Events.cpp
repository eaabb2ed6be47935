#include "engine/platform/Events.h"

#include <cstdio>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine::Events {
namespace {

// The events sink of a context: the JSON Lines file and the listener.
struct EventsState {
    std::FILE* file = nullptr;
    bool ownsFile = false;
    int logSink = 0;  // in the same context's log sinks, which go with it
    std::function<void(const nlohmann::json&)> listener;

    EventsState() = default;
    EventsState(const EventsState&) = delete;
    EventsState& operator=(const EventsState&) = delete;
    ~EventsState() {
        if (file && ownsFile) std::fclose(file);
    }
};

EventsState& State() { return Context::Current().Get<EventsState>(); }

}  // namespace

bool Open(const std::string& path) {
    Close();
    EventsState& s = State();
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

void Close() {
    EventsState& s = State();
    if (s.logSink) RemoveLogSink(s.logSink);
    s.logSink = 0;
    if (s.file && s.ownsFile) std::fclose(s.file);
    s.file = nullptr;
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
    if (s.listener) s.listener(line);
    if (s.file) {
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), s.file);
        std::fflush(s.file);
    }
}

}  // namespace engine::Events
