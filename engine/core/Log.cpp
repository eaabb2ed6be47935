#include "engine/core/Log.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/core/Context.h"

namespace engine {
namespace {

struct Sink {
    int id;
    std::function<void(std::string_view)> fn;
};

// The log sinks of a context (the events file and the log file listen here).
struct LogState {
    std::vector<Sink> sinks;
    bool toStderr = true;
    int nextSinkId = 1;
};

LogState& State() { return Context::Current().Get<LogState>(); }

}  // namespace

void Log(std::string_view text) {
    LogState& s = State();
    if (s.toStderr) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    // Copy: a sink may remove itself or add another while we deliver.
    auto sinks = s.sinks;
    for (auto& sink : sinks) sink.fn(text);
}

int AddLogSink(std::function<void(std::string_view)> sink) {
    LogState& s = State();
    int id = s.nextSinkId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

void RemoveLogSink(int id) {
    auto& sinks = State().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->id == id) {
            sinks.erase(it);
            return;
        }
    }
}

void SetLogToStderr(bool on) { State().toStderr = on; }

}  // namespace engine
