#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

/// What `command` (run by the shell) writes to its standard output; empty when it cannot be started.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace testsupport
