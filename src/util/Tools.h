#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "util/RandomGenerator.h"

/// The game's shared helpers: the one text builder, digests and Base64, shuffling and the vector angles
/// the fighters use. A static collection; main thread only.
class Tools {
public:
    Tools() = delete;

    // --- The shared text builder. One for the whole program, made with room for 500 characters. It is not
    // re-entrant: reset, join and read before anything else uses it.

    /// Empties the builder.
    static void StrLinkReset();
    /// Appends every text in order, with no separator.
    static void StrLinkJoin(std::initializer_list<std::string_view> texts);
    static void StrLinkJoin(std::span<const std::string> texts);
    /// The text built so far (valid until the builder's next change).
    static const std::string& StrLinkStr();

    // --- Digests and Base64 over the text's UTF-8 bytes.

    /// MD5 of the bytes as 32 lowercase hexadecimal digits.
    static std::string MD5String(std::string_view text);
    /// Standard Base64 (alphabet A-Z a-z 0-9 + /) with '=' padding.
    static std::string Base64Encode(std::string_view text);
    /// Decodes standard padded Base64 (spaces, tabs and line breaks anywhere are skipped) into text.
    /// Returns std::nullopt when the input is not valid Base64: a character outside the alphabet, a length
    /// that is not a multiple of 4, or '=' anywhere but one or two final places. Decoded bytes that are
    /// not well-formed UTF-8 come back as U+FFFD, as when reading them as UTF-8 text.
    static std::optional<std::string> Base64Decode(std::string_view text);

    // --- Randomness.

    /// Shuffles in place: with a newly created generator, for i from the length down to 2, swaps the
    /// element at a uniformly drawn j in [0, i-1] with the one at i-1.
    template <class List>
    static void Shuffle(List& list) {
        RandomGenerator random = NewRandom();
        for (std::size_t i = std::size(list); i >= 2; --i) {
            const auto j = static_cast<std::size_t>(random.Below(i));
            using std::swap;
            swap(list[j], list[i - 1]);
        }
    }
    /// A newly created generator: seeded from the system, or from the seed given to SetRandomSeed and the
    /// number of generators made since, so seeded runs repeat exactly.
    static RandomGenerator NewRandom();
    /// Makes every later generator derive from `seed` (the --seed option of headless runs, tests).
    static void SetRandomSeed(std::uint64_t seed);
    /// Back to system seeding.
    static void ClearRandomSeed();

    // --- Vectors (degrees).

    /// Angle from `begin` to `end` in degrees, told apart by side: the unsigned angle a when
    /// begin.z*end.x - begin.x*end.z < 0, else 360 - a; `timeOrder` replaces the result r by 360 - r.
    /// Vectors whose length product is below 1e-15 give an unsigned angle of 0.
    static float GetVectorAngle(glm::vec3 begin, glm::vec3 end, bool timeOrder);
    /// The 2-vector form: the unsigned angle a when from.x*to.y - from.y*to.x > 0, else 360 - a (so
    /// collinear vectors give 360 or 180); `timeOrder` replaces the result r by 360 - r.
    static float GetVectorAngle(glm::vec2 from, glm::vec2 to, bool timeOrder);
    /// Distance from `pos` to `disPos` after copying disPos's x (planeXYZ 0), y (1) or z (2) into pos:
    /// the distance ignoring that axis. Any other planeXYZ gives the plain distance.
    static float DistanceInPlane(glm::vec3 pos, glm::vec3 disPos, int planeXYZ);
};
