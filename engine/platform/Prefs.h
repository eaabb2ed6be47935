#pragma once

#include <string>

namespace engine {

/// Persistent preferences: integers and texts by key, written through to the data folder on every
/// change. Writes are atomic (temporary file, flush, rename), so a crash leaves the old or the new
/// file, never a broken one. A file that cannot be read is moved aside and logged; defaults follow.
namespace Prefs {

int GetInt(const std::string& key, int defaultValue = 0);
void SetInt(const std::string& key, int value);
std::string GetString(const std::string& key, const std::string& defaultValue = "");
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);

/// Forgets what is in memory and reads the file again on next use (after the data folder changes).
void Reload();
/// The file the preferences live in.
std::string FilePath();

}  // namespace Prefs
}  // namespace engine
