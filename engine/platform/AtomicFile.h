#pragma once

#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {

/// Replaces `path` with `contents` atomically: a temporary file beside it is written, flushed to disk
/// and renamed over the old one, so readers see the old or the new file, never a mix.
Status WriteFileAtomic(const std::string& path, std::string_view contents);
/// The temporary name of one write of `path`: "<path>.tmp-<process id>-<count>".
std::string TempNameFor(const std::string& path);
/// The whole file, or an error when it cannot be opened.
Result<std::string> ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
/// Removes the temporaries that interrupted writes left in `folder` (names from TempNameFor); only safe
/// while no one else writes there (the data folder's lock). Returns how many went.
int RemoveStaleTemps(const std::string& folder);
/// Moves a file aside as "<path>.broken-<unix seconds>" and returns the new name ("" on failure). Its
/// SQLite journal files ("-journal", "-wal", "-shm"), when there are any, go with it.
std::string MoveAside(const std::string& path);

}  // namespace engine
