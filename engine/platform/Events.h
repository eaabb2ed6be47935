#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// What happened, as JSON Lines for scripted runs and tests: one object per line with "event",
/// "t" (game seconds) and "frame", log lines too, written and flushed as they happen. Nothing is written
/// until Open() names a file ("-": stdout). The first write error is kept, so the end of a run can say
/// that the record is incomplete instead of passing it off as whole.
namespace Events {

/// Starts writing to `path`. False when the file cannot be opened.
bool Open(const std::string& path);
/// Stops writing. False when a write, a flush or the close failed; `error` then says which file and why.
bool Close(std::string& error);
bool IsOpen();
/// Writes one event; `fields` adds members beside "event", "t" and "frame".
void Emit(std::string_view event, const nlohmann::json& fields = nlohmann::json::object());
/// Also hand every event to `listener` (tests; empty function: none).
void SetListener(std::function<void(const nlohmann::json&)> listener);

}  // namespace Events
}  // namespace engine
