// Start-up cost of the attacker's content: reading the JSON, solving every key and building the clips,
// the eleven tables, the introductory attack and the animator controller.
#include <benchmark/benchmark.h>

#include "content/attacks/AttackCatalogue.h"

static void BM_LoadAttackCatalogue(benchmark::State& state) {
    for (auto _ : state) {
        auto catalogue = content::AttackCatalogue::Load();
        if (!catalogue) state.SkipWithError(catalogue.Error().c_str());
        benchmark::DoNotOptimize(catalogue);
    }
}
BENCHMARK(BM_LoadAttackCatalogue)->Unit(benchmark::kMillisecond);
