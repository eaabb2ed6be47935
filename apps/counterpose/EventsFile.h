#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace app {

/// The `--events` record of a run: every event (log lines too) as one JSON line, written and flushed as it
/// happens. Unlike a plain sink it keeps the first write error, so the end of the run can say that the
/// record is incomplete instead of exiting as if it were whole. One per context.
namespace EventsFile {

/// Starts writing to `path` ("-": standard output). False when the file cannot be opened.
bool Open(const std::string& path);
/// Hands every event to `listener` as well, before it is written (empty function: none).
void SetListener(std::function<void(const nlohmann::json&)> listener);
/// Stops writing. False when a write, a flush or the close failed; `error` then says which file and why.
bool Close(std::string& error);

}  // namespace EventsFile
}  // namespace app
