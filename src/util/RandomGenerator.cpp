#include "util/RandomGenerator.h"

std::uint64_t RandomGenerator::Below(std::uint64_t bound) {
  if (bound == 0) return 0;
  // Rejecting the lowest (2^64 mod bound) raw values leaves a range that bound divides evenly.
  const std::uint64_t threshold = (0 - bound) % bound;
  for (;;) {
    const std::uint64_t r = engine_();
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
  return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
}
