#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/RuntimeAnimatorController.h"

namespace engine {

/// A controller that plays another controller's state machines with some clips swapped by name.
/// Overrides set while an Animator plays it take effect on that Animator's next update.
class AnimatorOverrideController final : public RuntimeAnimatorController {
public:
    /// Overrides `controller` (an AnimatorController or another override, whose swaps are kept); not null.
    explicit AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> controller);

    /// Plays `clip` wherever the base controller plays the clip named `originalName`; a null clip restores
    /// the original. False (nothing changed) when the base has no clip of that name or the clip is invalid.
    bool SetOverride(std::string_view originalName, std::shared_ptr<const Clip> clip);
    /// The clip that now plays for `originalName`, null when the base has no such clip.
    std::shared_ptr<const Clip> GetOverride(std::string_view originalName) const;

    const AnimatorController& Base() const override { return source_->Base(); }
    const Clip& ClipAt(int slot) const override;
    std::vector<std::shared_ptr<const Clip>> GetClips() const override { return clips_; }

private:
    std::shared_ptr<const RuntimeAnimatorController> source_;
    std::vector<std::shared_ptr<const Clip>> original_;  // the source's clips, slot order
    std::vector<std::shared_ptr<const Clip>> clips_;     // after this controller's swaps
};

}  // namespace engine
