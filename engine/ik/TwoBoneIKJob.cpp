#include "engine/ik/TwoBoneIKJob.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace engine {

namespace {

constexpr float kMinBone = 1e-4f;

// The part of v perpendicular to the unit vector axis.
glm::vec3 Perpendicular(const glm::vec3& v, const glm::vec3& axis) { return v - axis * glm::dot(v, axis); }

// Any unit vector perpendicular to the unit vector v.
glm::vec3 AnyPerpendicular(const glm::vec3& v) {
    const glm::vec3 other = std::abs(v.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    return glm::normalize(glm::cross(v, other));
}

// A unit bend direction perpendicular to the unit `axis`: `preferred` when it has a usable perpendicular
// part, else `fallback`, else any.
glm::vec3 BendDirection(const glm::vec3& preferred, const glm::vec3& fallback, const glm::vec3& axis) {
    glm::vec3 p = Perpendicular(preferred, axis);
    if (glm::dot(p, p) > 1e-10f) return glm::normalize(p);
    p = Perpendicular(fallback, axis);
    if (glm::dot(p, p) > 1e-10f) return glm::normalize(p);
    return AnyPerpendicular(axis);
}

// The rotation taking the orthonormal frame (u, n) to (u2, n2).
glm::quat FrameRotation(const glm::vec3& u, const glm::vec3& n, const glm::vec3& u2, const glm::vec3& n2) {
    const glm::mat3 from(u, n, glm::cross(u, n));
    const glm::mat3 to(u2, n2, glm::cross(u2, n2));
    return glm::normalize(glm::quat_cast(to * glm::transpose(from)));
}

}  // namespace

glm::quat RotationBetween(const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 a = glm::normalize(from);
    const glm::vec3 b = glm::normalize(to);
    const float c = glm::dot(a, b);
    if (c < -0.999999f) return glm::angleAxis(glm::pi<float>(), AnyPerpendicular(a));
    const glm::vec3 axis = glm::cross(a, b);
    // Half-angle form: q = (1 + cos, sin * axis), normalised.
    return glm::normalize(glm::quat(1.0f + c, axis.x, axis.y, axis.z));
}

bool TwoBoneIKJob::Validate() const {
    if (!upperCorrection || !lowerCorrection) return false;
    return glm::length(mid - start) > kMinBone && glm::length(end - mid) > kMinBone;
}

bool TwoBoneIKJob::Run() const {
    if (!Validate()) return false;
    const glm::vec3 upper = mid - start;
    const glm::vec3 lower = end - mid;
    const float lu = glm::length(upper);
    const float ll = glm::length(lower);

    // Direction and distance to the goal, clamped to what the chain can span.
    const glm::vec3 toEnd = end - start;
    const glm::vec3 oldAxis = glm::dot(toEnd, toEnd) > 1e-12f ? glm::normalize(toEnd) : upper / lu;
    const glm::vec3 toTarget = target - start;
    const float targetDistance = glm::length(toTarget);
    const glm::vec3 axis = targetDistance > 1e-6f ? toTarget / targetDistance : oldAxis;
    const float minReach = std::max(std::abs(lu - ll), 1e-3f * (lu + ll));
    const float reach = std::clamp(targetDistance, minReach, lu + ll);

    // The animated bend (middle joint off the start-end line), trusted once it is a few percent of the bone;
    // below that the hint takes over smoothly so a limb dragged through straight does not flip.
    const glm::vec3 animatedBend = Perpendicular(upper, oldAxis);
    const float bendAmount = glm::length(animatedBend) / lu;
    const float trust = std::clamp((bendAmount - 0.01f) / 0.04f, 0.0f, 1.0f);
    const glm::vec3 hintOld = BendDirection(bendHint, upper, oldAxis);
    glm::vec3 bendOld = hintOld;
    if (trust > 0.0f) {
        const glm::vec3 mixed = glm::normalize(animatedBend) * trust + hintOld * (1.0f - trust);
        bendOld = glm::dot(mixed, mixed) > 1e-8f ? glm::normalize(mixed) : glm::normalize(animatedBend);
    }
    // The old bend projected across the new axis keeps the bend plane for small swings, but a goal swung
    // toward the old bend (a knee bent forward, the foot sent straight ahead) leaves little of it, and what
    // is left points sideways. There the bend is carried round with the swing instead (the knee comes up).
    const glm::vec3 projected = Perpendicular(bendOld, axis);
    const float kept = glm::length(projected);
    const float carry = std::clamp((0.7f - kept) / 0.4f, 0.0f, 1.0f);
    glm::vec3 preferred = bendOld;
    if (carry > 0.0f) {
        const glm::vec3 swung = RotationBetween(oldAxis, axis) * bendOld;
        const glm::vec3 mixed = (kept > 1e-5f ? projected / kept : swung) * (1.0f - carry) + swung * carry;
        if (glm::dot(mixed, mixed) > 1e-8f) preferred = mixed;
    }
    const glm::vec3 bendNew = BendDirection(preferred, bendHint, axis);

    // Law of cosines: distance of the middle joint along the axis and off it.
    const float along = (lu * lu - ll * ll + reach * reach) / (2.0f * reach);
    const float off = std::sqrt(std::max(lu * lu - along * along, 0.0f));
    const glm::vec3 newMid = start + axis * along + bendNew * off;
    const glm::vec3 newEnd = start + axis * reach;

    // Upper bone: carry the old bend plane onto the new one, so the limb does not twist about itself.
    const glm::vec3 oldNormal = glm::normalize(glm::cross(oldAxis, bendOld));
    const glm::vec3 newNormal = glm::normalize(glm::cross(axis, bendNew));
    const glm::vec3 u = upper / lu;
    const glm::vec3 u2 = glm::normalize(newMid - start);
    const glm::quat r0 =
        FrameRotation(u, glm::normalize(Perpendicular(oldNormal, u)), u2, glm::normalize(Perpendicular(newNormal, u2)));
    // Lower bone: turn within the new plane onto the new end.
    const glm::quat r1 = RotationBetween(r0 * lower, newEnd - newMid);

    *upperCorrection = r0;
    *lowerCorrection = r1;
    if (solvedEnd) *solvedEnd = newEnd;
    if (reached) *reached = glm::length(newEnd - target) < 1e-3f;
    return true;
}

}  // namespace engine
