#include "engine/platform/Events.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine::Events {
namespace {
std::FILE* g_file = nullptr;
bool g_ownsFile = false;
int g_logSink = 0;
std::function<void(const nlohmann::json&)> g_listener;
}  // namespace

bool Open(const std::string& path) {
    Close();
    if (path == "-") {
        g_file = stdout;
        g_ownsFile = false;
    } else {
        g_file = std::fopen(path.c_str(), "w");
        g_ownsFile = true;
        if (!g_file) return false;
    }
    g_logSink = AddLogSink([](std::string_view text) { Emit("log", {{"text", std::string(text)}}); });
    return true;
}

void Close() {
    if (g_logSink) RemoveLogSink(g_logSink);
    g_logSink = 0;
    if (g_file && g_ownsFile) std::fclose(g_file);
    g_file = nullptr;
}

bool IsOpen() { return g_file != nullptr; }

void SetListener(std::function<void(const nlohmann::json&)> listener) { g_listener = std::move(listener); }

void Emit(std::string_view event, const nlohmann::json& fields) {
    if (!g_file && !g_listener) return;
    nlohmann::json line = {{"event", std::string(event)}, {"t", Time::GameTime()}, {"frame", Time::FrameCount()}};
    if (fields.is_object()) {
        for (auto& [k, v] : fields.items()) line[k] = v;
    }
    if (g_listener) g_listener(line);
    if (g_file) {
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), g_file);
        std::fflush(g_file);
    }
}

}  // namespace engine::Events
