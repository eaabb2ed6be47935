#pragma once

#include <string_view>

namespace engine {

/// What a state is doing now, as the Animator and state behaviours see it. The name and tag view the
/// controller's strings: valid while that controller stays set on the Animator.
struct AnimatorStateInfo {
    std::string_view name;         ///< the state's name
    std::string_view tag;          ///< the state's one tag
    int layer = 0;                 ///< layer index
    int stateIndex = -1;           ///< index within the layer; -1 for "no state" (e.g. no next state)
    float normalizedTime = 0.0f;   ///< played time / clip length; the integer part counts loops
    float length = 0.0f;           ///< clip length, seconds (1 for a state without a clip)
    float speed = 1.0f;            ///< the state's own playback speed (the animator's speed not included)
    float speedMultiplier = 1.0f;  ///< value of the state's speed parameter, 1 when it has none
    bool loop = false;             ///< the clip loops

    /// True when the state's tag is `t` (exact, case-sensitive).
    bool IsTag(std::string_view t) const { return stateIndex >= 0 && tag == t; }
    /// True when the state's name is `n`.
    bool IsName(std::string_view n) const { return stateIndex >= 0 && name == n; }
};

}  // namespace engine
