#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Writes one diagnostic line, unchanged, to stderr and to every sink of the current context (the events
/// file listens here).
void Log(std::string_view text);

/// A listener for log lines; returns an id for RemoveLogSink.
int AddLogSink(std::function<void(std::string_view)> sink);
void RemoveLogSink(int id);

/// When false, lines reach the sinks only (tests keep their output quiet).
void SetLogToStderr(bool on);

}  // namespace engine
