// The cost of reading every asset once (what a start reads, and more) from the unpacked tree and from
// the archive, opening the archive included; the packed and unpacked sizes are reported as counters.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetFS.h"

namespace {

std::vector<std::string> AssetNames() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(CP_ASSET_STAGE)) {
        if (e.is_regular_file()) names.push_back(std::filesystem::relative(e.path(), CP_ASSET_STAGE).generic_string());
    }
    return names;
}

void ReadAll(benchmark::State& state, bool archive) {
    const std::vector<std::string> names = AssetNames();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto fs = archive ? engine::assets::OpenArchive(CP_ASSET_ARCHIVE) : engine::assets::Open(CP_ASSET_STAGE);
        if (!fs) {
            state.SkipWithError(fs.Error().c_str());
            return;
        }
        bytes = 0;
        for (const std::string& name : names) {
            auto read = fs.Value()->Read(name);
            if (!read) {
                state.SkipWithError(read.Error().c_str());
                return;
            }
            bytes += read.Value().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["files"] = static_cast<double>(names.size());
    state.counters["unpacked_bytes"] = static_cast<double>(bytes);
    state.counters["packed_bytes"] = static_cast<double>(std::filesystem::file_size(CP_ASSET_ARCHIVE));
}

void BM_ReadAllAssetsFromTheFolder(benchmark::State& state) { ReadAll(state, false); }
void BM_ReadAllAssetsFromTheArchive(benchmark::State& state) { ReadAll(state, true); }

}  // namespace

BENCHMARK(BM_ReadAllAssetsFromTheFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAllAssetsFromTheArchive)->Unit(benchmark::kMillisecond);
