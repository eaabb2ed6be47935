#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/TempDir.h"

namespace {

// CP_MEMORY_SOAK_LEVELS shortens the run when trying it by hand (the bounds scale with it).
int Levels() {
    const char* v = std::getenv("CP_MEMORY_SOAK_LEVELS");
    int n = v ? std::atoi(v) : 0;
    return n > 150 ? n : 1000;
}

struct LevelMemory {
    int levelIndex = 0;
    long heapKb = 0;
    long rssKb = 0;
};

}  // namespace

// A thousand autoplayed levels in one run: the heap after the first hundred stays where it is. What the
// game keeps on purpose grows with the levels played: the two preference keys of each level index ("A"
// and "D" with the index, the figures chosen for it), about 80 bytes each in memory, and the run's
// replay (its pointer samples). The rest must stay within 100 kB. Heap and resident memory of every level go to
// memory_per_level.csv beside the test.
TEST(MemorySoak, HeapAtLevelThousandWithinAHundredKilobytesOfLevelHundred) {
    const int kLevels = Levels();
    constexpr int kFrom = 100;
    testsupport::TempDir tmp;
    const std::string events = tmp.File("events.jsonl");
    const std::string cmd = std::string(COUNTERPOSE_BIN) + " --headless --autoplay --levels " +
                            std::to_string(kLevels) + " --seed 11 --seconds 100000 --data-dir " + tmp.File("data") +
                            " --events " + events + " >/dev/null 2>" + tmp.File("stderr.txt");
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "the game died";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::vector<LevelMemory> levels;  // one per level_start, the introductory level first
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << line;
        if (e.value("event", "") != "level_start") continue;
        levels.push_back({e.value("level_index", 0), e.value("heap_kb", 0L), e.value("rss_kb", 0L)});
    }
    ASSERT_GT(levels.size(), static_cast<size_t>(kLevels));

    std::FILE* csv = std::fopen("memory_per_level.csv", "w");
    ASSERT_TRUE(csv);
    std::fprintf(csv, "level,heap_kb,rss_kb\n");
    for (size_t i = 0; i < levels.size(); ++i) std::fprintf(csv, "%zu,%ld,%ld\n", i, levels[i].heapKb, levels[i].rssKb);
    std::fclose(csv);
    std::printf("level   heap_kb   rss_kb\n");
    for (size_t i : {1, 10}) std::printf("%5zu %9ld %8ld\n", i, levels[i].heapKb, levels[i].rssKb);
    for (size_t i = kFrom; i <= static_cast<size_t>(kLevels); i += 100)
        std::printf("%5zu %9ld %8ld\n", i, levels[i].heapKb, levels[i].rssKb);

    // The preference keys the levels between add, read back from the preferences file.
    const int fromIndex = levels[kFrom].levelIndex;
    const int toIndex = levels[static_cast<size_t>(kLevels)].levelIndex;
    std::ifstream prefsFile(tmp.File("data/prefs.json"));
    const auto prefs = nlohmann::json::parse(prefsFile, nullptr, false);
    ASSERT_TRUE(prefs.is_object() && prefs.contains("int"));
    long added = 0;
    for (const auto& [key, value] : prefs["int"].items()) {
        if (key.size() < 2 || (key[0] != 'A' && key[0] != 'D')) continue;
        const int index = std::atoi(key.c_str() + 1);
        if (index > fromIndex && index <= toIndex) ++added;
    }
    EXPECT_GE(added, 2L * (toIndex - fromIndex)) << "both figures of every level index are kept";
    constexpr long kPrefBytes = 80;  // a key, its value and the tree node around them

    // The run's replay: its pointer samples stay in memory until the run ends (24 bytes each, in a
    // vector that may hold twice as much room as samples).
    long samples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.File("data/replays"))) {
        std::ifstream replayFile(entry.path());
        const auto replay = nlohmann::json::parse(replayFile, nullptr, false);
        ASSERT_TRUE(replay.is_object() && replay["input"].is_array()) << entry.path();
        samples += static_cast<long>(replay["input"].size());
    }
    ASSERT_GT(samples, 0L) << "the run left no replay";
    constexpr long kSampleBytes = 24;
    const long replayKb = 2 * samples * kSampleBytes / 1024;
    const long heapGrowth = levels[static_cast<size_t>(kLevels)].heapKb - levels[kFrom].heapKb;
    const long rssGrowth = levels[static_cast<size_t>(kLevels)].rssKb - levels[kFrom].rssKb;
    const long prefsKb = added * kPrefBytes / 1024;
    std::printf(
        "from level %d to %d: heap %+ld kB (%ld preference keys, about %ld kB; %ld replay samples, at most %ld kB), "
        "resident %+ld kB\n",
        kFrom, kLevels, heapGrowth, added, prefsKb, samples, replayKb, rssGrowth);
    EXPECT_LT(heapGrowth - prefsKb - replayKb, 100)
        << "the heap grows by more than the preferences and the replay the levels added";
    EXPECT_LT(rssGrowth - replayKb, 1024) << "resident memory grows by a megabyte or more beside the replay";
}
