#pragma once

#include <memory>
#include <vector>

#include "engine/anim/Clip.h"

namespace engine {

class AnimatorController;

/// What an Animator plays: a controller's state machines and the clip in each of its clip slots.
/// Implemented by AnimatorController (its own clips) and AnimatorOverrideController (some swapped).
class RuntimeAnimatorController {
public:
    virtual ~RuntimeAnimatorController() = default;

    /// The state machines, parameters and clip slots.
    virtual const AnimatorController& Base() const = 0;
    /// The clip playing in `slot` (slot order is the base controller's clip order); never null.
    virtual const Clip& ClipAt(int slot) const = 0;
    /// Every clip after overrides, in the base controller's clip order.
    virtual std::vector<std::shared_ptr<const Clip>> GetClips() const = 0;
};

}  // namespace engine
