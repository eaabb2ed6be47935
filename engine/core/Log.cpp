#include "engine/core/Log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct Sink {
    int id;
    std::function<void(std::string_view)> fn;
};

std::vector<Sink>& Sinks() {
    static std::vector<Sink> sinks;
    return sinks;
}
bool g_toStderr = true;
int g_nextSinkId = 1;

}  // namespace

void Log(std::string_view text) {
    if (g_toStderr) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    // Copy: a sink may remove itself or add another while we deliver.
    auto sinks = Sinks();
    for (auto& sink : sinks) sink.fn(text);
}

int AddLogSink(std::function<void(std::string_view)> sink) {
    int id = g_nextSinkId++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void RemoveLogSink(int id) {
    auto& sinks = Sinks();
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->id == id) {
            sinks.erase(it);
            return;
        }
    }
}

void SetLogToStderr(bool on) { g_toStderr = on; }

}  // namespace engine
