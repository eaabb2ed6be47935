#pragma once

#include <cstdint>

/// A pseudo-random generator with uniform draws that give the same sequence on every platform for a
/// given seed (std::uniform_int_distribution does not promise that).
class RandomGenerator {
public:
    /// A generator whose whole sequence follows from `seed`.
    explicit RandomGenerator(std::uint64_t seed);

    /// Uniform in [0, bound); bound 0 gives 0.
    std::uint64_t Below(std::uint64_t bound);
    /// Uniform integer in [minInclusive, maxExclusive); an empty range gives minInclusive.
    int Range(int minInclusive, int maxExclusive);
    /// Uniform in [0, 1).
    double Unit();

private:
    // xoshiro256** (Blackman and Vigna): cheap to create, which matters because every shuffle makes one.
    std::uint64_t Next();
    std::uint64_t state_[4];
};
