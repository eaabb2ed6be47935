#include <optional>
#include <random>

#include "util/Tools.h"

namespace {

// Process-wide, not in the engine context: src/util stands alone (it builds without the engine), so a
// test that seeds clears the seed again.
struct SeedHook {
    std::optional<std::uint64_t> seed;
    std::uint64_t made = 0;  // generators derived from the seed so far
};

SeedHook& Hook() {
    static SeedHook hook;
    return hook;
}

// SplitMix64: spreads neighbouring counters into unrelated seeds.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

RandomGenerator Tools::NewRandom() {
    SeedHook& hook = Hook();
    if (hook.seed) return RandomGenerator(Mix(*hook.seed ^ Mix(hook.made++)));
    // Unseeded: one draw of system entropy per process, then a counter spread by the mixer.
    static const std::uint64_t entropy = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    return RandomGenerator(Mix(entropy ^ Mix(hook.made++)));
}

void Tools::SetRandomSeed(std::uint64_t seed) { Hook() = SeedHook{.seed = seed, .made = 0}; }

void Tools::ClearRandomSeed() { Hook() = SeedHook{}; }
