#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/TempDir.h"

namespace {

// CP_SOAK_LEVELS shortens the run when trying it by hand.
int Levels() {
    const char* v = std::getenv("CP_SOAK_LEVELS");
    int n = v ? std::atoi(v) : 0;
    return n > 10 ? n : 200;
}

}  // namespace

// The whole game, level after level, as a player would play it: the bot presses help, poses a limb,
// wins or skips after nine attempts, presses next, and closes every full-screen ad that the pacing and the
// skips bring, on an ad network that fills only part of the requests. Run on the sanitizer build, where any memory or
// undefined-behaviour error aborts the process.
TEST(Soak, TwoHundredAutoplayedLevels) {
    const int kLevels = Levels();
    testsupport::TempDir tmp;
    std::string events = tmp.File("events.jsonl");
    // A small quarantine reaches its steady size within a few levels, so growth after level 10 is ours.
    std::string cmd = "ASAN_OPTIONS=quarantine_size_mb=8:detect_leaks=1 " + std::string(COUNTERPOSE_BIN) +
                      " --headless --autoplay --levels " + std::to_string(kLevels) +
                      " --seed 11 --seconds 60000 --ad-fill 0.7 --data-dir " + tmp.File("data") + " --events " +
                      events + " 2>" + tmp.File("stderr.txt");
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "the game died: see " << tmp.File("stderr.txt");
    EXPECT_EQ(WEXITSTATUS(status), 0);

#ifdef CP_SOAK_HEAP
    // Resident memory under the address checker also holds its shadow and quarantine: watch the heap.
    const char* kMeasure = "heap_kb";
#else
    const char* kMeasure = "rss_kb";
#endif
    std::vector<long> rssAtLevel;  // by level_start order
    int wins = 0, skips = 0, adShows = 0, adCloses = 0, adFailures = 0;
    std::vector<std::string> broken;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << line;
        const std::string name = e.value("event", "");
        if (name == "level_start") rssAtLevel.push_back(e.value(kMeasure, 0L));
        if (name == "win") ++wins;
        if (name == "skip") ++skips;
        if (name == "ad") {
            const std::string kind = e.value("kind", ""), what = e.value("what", "");
            const bool fullScreen = kind == "interstitial" || kind == "rewarded" || kind == "app_open";
            if (fullScreen && what == "opened") ++adShows;
            if (fullScreen && what == "closed") ++adCloses;
            if (what == "load_failed") ++adFailures;
        }
        if (name == "log" && e.value("text", "").find("non-finite") != std::string::npos) broken.push_back(line);
    }
    EXPECT_TRUE(broken.empty()) << broken.size() << " non-finite poses, first: " << broken.front();
    EXPECT_GE(wins + skips, kLevels);
    // Ads were on: some failed to fill, the rest were shown and every one shown was closed again.
    EXPECT_GT(adShows, 0);
    EXPECT_GT(adFailures, 0);
    EXPECT_GE(adCloses, adShows - 1) << "an ad may be up when the run ends, no more";
    ASSERT_GT(rssAtLevel.size(), static_cast<size_t>(kLevels));
    long growth = rssAtLevel[static_cast<size_t>(kLevels)] - rssAtLevel[10];
    std::printf("ads shown %d, closed %d, loads unfilled %d\n", adShows, adCloses, adFailures);
    std::printf("levels %zu, wins %d, skips %d, %s at level 10: %ld kB, at level %d: %ld kB (%+ld kB)\n",
                rssAtLevel.size() - 1, wins, skips, kMeasure, rssAtLevel[10], kLevels,
                rssAtLevel[static_cast<size_t>(kLevels)], growth);
    EXPECT_LT(growth, 5 * 1024) << kMeasure << " must grow by less than 5 MB from level 10 to the last";
}
