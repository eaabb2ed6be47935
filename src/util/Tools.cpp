/*
 * Holds the one string that the join calls append to until a reset, and computes angles and
 * distances between vectors. Both angle forms take an unsigned angle from the same template, then
 * use the sign of a cross product to choose between a and 360 - a.
 */
#include "util/Tools.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace {

// Degrees per radian, the value the game's angle formulas use.
constexpr float kRadToDeg = 57.29578f;
constexpr float kMinLengthProduct = 1e-15f;

std::string& Builder() {
    static std::string builder = [] {
        std::string text;
        text.reserve(500);
        return text;
    }();
    return builder;
}

// Unsigned angle in degrees; sqrt(|a|^2 |b|^2) keeps the guard on the product of lengths.
template <class V>
float UnsignedAngle(V from, V to) {
    const float n = static_cast<float>(std::sqrt(static_cast<double>(glm::dot(from, from) * glm::dot(to, to))));
    if (n < kMinLengthProduct) return 0.0f;
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN.
    const float c = std::clamp(glm::dot(from, to) / n, -1.0f, 1.0f);
    return static_cast<float>(std::acos(static_cast<double>(c))) * kRadToDeg;
}

}  // namespace

void Tools::StrLinkReset() { Builder().clear(); }

void Tools::StrLinkJoin(std::initializer_list<std::string_view> texts) {
    std::string& builder = Builder();
    for (std::string_view text : texts) builder.append(text);
}

void Tools::StrLinkJoin(std::span<const std::string> texts) {
    std::string& builder = Builder();
    for (const std::string& text : texts) builder.append(text);
}

const std::string& Tools::StrLinkStr() { return Builder(); }

float Tools::GetVectorAngle(glm::vec3 begin, glm::vec3 end, bool timeOrder) {
    const float a = UnsignedAngle(begin, end);
    // Only x and z decide the side. From (0, 0, 1) to (1, 0, 0) the difference is 1, so a = 90
    // becomes 270, or 90 again with timeOrder.
    const float result = begin.z * end.x - begin.x * end.z < 0.0f ? a : 360.0f - a;
    return timeOrder ? 360.0f - result : result;
}

float Tools::GetVectorAngle(glm::vec2 from, glm::vec2 to, bool timeOrder) {
    const float a = UnsignedAngle(from, to);
    const float result = from.x * to.y - from.y * to.x > 0.0f ? a : 360.0f - a;
    return timeOrder ? 360.0f - result : result;
}

float Tools::DistanceInPlane(glm::vec3 pos, glm::vec3 disPos, int planeXYZ) {
    // pos is a copy, so the caller's vector stays as it was.
    if (planeXYZ >= 0 && planeXYZ <= 2) pos[planeXYZ] = disPos[planeXYZ];
    const glm::vec3 d = pos - disPos;
    return static_cast<float>(std::sqrt(static_cast<double>(d.x * d.x + d.y * d.y + d.z * d.z)));
}
