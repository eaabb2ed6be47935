#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// The clips the build makes for these tests, and broken files made from them.
namespace videotest {

inline std::string Fixture(const char* name) { return std::string(CP_VIDEO_FIXTURES) + "/" + name; }

/// Writes `bytes` of `source` (all of it for -1) to `target`.
inline void CopyPrefix(const std::string& source, const std::string& target, long bytes) {
    std::ifstream in(source, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes >= 0 && static_cast<std::size_t>(bytes) < data.size()) data.resize(static_cast<std::size_t>(bytes));
    std::ofstream(target, std::ios::binary | std::ios::trunc) << data;
}

inline void WriteText(const std::string& target, const std::string& text) {
    std::ofstream(target, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace videotest
