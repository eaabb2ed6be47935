#include "util/RandomGenerator.h"

namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

RandomGenerator::RandomGenerator(std::uint64_t seed) {
    // SplitMix64 fills the state, as the generator's authors advise; it is never all zero.
    for (auto& word : state_) word = SplitMix(seed);
}

std::uint64_t RandomGenerator::Next() {
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

std::uint64_t RandomGenerator::Below(std::uint64_t bound) {
    if (bound == 0) return 0;
    // Rejecting the lowest (2^64 mod bound) raw values leaves a range that bound divides evenly.
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t r = Next();
        if (r >= threshold) return r % bound;
    }
}

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(Below(span)));
}

double RandomGenerator::Unit() {
    // The top 53 bits fill a double's mantissa exactly.
    return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}
