/*
 * Turns the linear progress of a tween into eased progress with closed formulas. EaseValue is the
 * entry point: it settles both ends itself and hands only values strictly between 0 and 1 to
 * Curve, which therefore does no range checks. Nothing is stored between calls.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

// Overshoot of the back curves, the usual 10 % value.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kHalfPi = std::numbers::pi_v<float> * 0.5f;

float Curve(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(std::numbers::pi_v<float> * t) - 1.0f);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.0f);
        case Ease::InOutQuad:
            // The halves meet at 0.5: the second gives -1 + (4 - 1) * 0.5 = 0.5 there.
            return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        // The bracket stays negative until t is about 0.63, so the curve first dips below 0: t =
        // 0.5 gives about -0.088.
        case Ease::InBack:
            return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
        }
        case Ease::InOutBack: {
            const float s = kBackOvershoot * 1.525f;
            const float u = t * 2.0f;
            if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
            const float w = u - 2.0f;
            return 0.5f * (w * w * ((s + 1.0f) * w + s) + 2.0f);
        }
    }
    return t;
}

}  // namespace

// The negated test also turns a NaN into 0, which a plain t <= 0 would let through to the curve.
float EaseValue(Ease ease, float t) {
    // The ends are pinned so a finished tween lands exactly on its end value, whatever rounding the
    // curve's formula has.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return Curve(ease, t);
}

}  // namespace engine
