#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// What happened, as JSON Lines for scripted runs and tests: one object per line with "event",
/// "t" (game seconds) and "frame". Nothing is written until Open() names a file ("-": stdout).
namespace Events {

bool Open(const std::string& path);
void Close();
bool IsOpen();
/// Writes one event; `fields` adds members beside "event", "t" and "frame".
void Emit(std::string_view event, const nlohmann::json& fields = nlohmann::json::object());
/// Also hand every event to `listener` (tests; empty function: none).
void SetListener(std::function<void(const nlohmann::json&)> listener);

}  // namespace Events
}  // namespace engine
