#pragma once

namespace engine {

/// Easing curves: map the linear progress of a tween pass to eased progress.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
};

/// The curve a tween uses unless told otherwise (fast start, gentle stop).
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased progress for linear progress t. t is clamped to [0, 1]; the result is exactly 0 at t <= 0 and
/// exactly 1 at t >= 1 for every curve (the back curves overshoot in between).
float EaseValue(Ease ease, float t);

}  // namespace engine
