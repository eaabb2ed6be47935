#include <cstdio>
#include <string>
#include <vector>

#include "apps/counterpose/HeadlessRunner.h"
#include "apps/counterpose/Options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "counterpose: %s\n%s", error.c_str(), app::Usage());
        return 2;
    }
    if (options->help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    if (options->hasWindowQuery) return 1;  // this build has no window yet
    if (!options->headless) {
        std::fputs("counterpose: this build has no window; running headless\n", stderr);
    }
    return app::RunHeadless(*options);
}
