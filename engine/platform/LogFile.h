#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// The log kept in a file (the data folder's "counterpose.log"), bounded in size: opening it moves the
/// previous run's file to "<path>.1", and whenever the file reaches its limit it moves there again and
/// a new one starts, so the two files together never hold more than twice the limit. Every log line is
/// written and flushed as it comes (a crash keeps the last lines). One file per run (context).
namespace LogFile {

/// Bytes one file may hold before it rotates.
inline constexpr std::uintmax_t kDefaultMaxBytes = 1u << 20;
/// The log file's name in the data folder.
inline constexpr const char* kName = "counterpose.log";

/// Starts writing every log line to `path` (closing a file opened before; the file open already goes
/// on as it is); false when it cannot be created, and then nothing is written. `maxBytes` below 256
/// counts as 256.
bool Open(const std::string& path, std::uintmax_t maxBytes = kDefaultMaxBytes);
/// Stops writing (nothing happens when no file is open).
void Close();
/// The open file's path; empty when none is open.
const std::string& Path();

}  // namespace LogFile
}  // namespace engine
