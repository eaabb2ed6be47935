/*
 * Layers clip swaps over another controller by keeping two lists in slot order: the clips taken
 * from the source at construction and the ones that now play. Names resolve to slots through the
 * base controller, so both lists must keep its clip order.
 */
#include "engine/anim/AnimatorOverrideController.h"

#include <cassert>

namespace engine {

AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> controller)
    : source_(std::move(controller)) {
    assert(source_);
    original_ = source_->GetClips();
    clips_ = original_;
}

bool AnimatorOverrideController::SetOverride(std::string_view originalName, std::shared_ptr<const Clip> clip) {
    // Slots are named by the base controller's own clip names, whatever an earlier override put there.
    const int slot = Base().FindClip(originalName);
    if (slot < 0 || (clip && !clip->Validate())) return false;
    const auto index = static_cast<size_t>(slot);
    // A null clip restores what the source played at construction, which may itself be a swap made
    // by that source.
    clips_[index] = clip ? std::move(clip) : original_[index];
    return true;
}

std::shared_ptr<const Clip> AnimatorOverrideController::GetOverride(std::string_view originalName) const {
    const int slot = Base().FindClip(originalName);
    return slot < 0 ? nullptr : clips_[static_cast<size_t>(slot)];
}

const Clip& AnimatorOverrideController::ClipAt(int slot) const {
    assert(slot >= 0 && slot < static_cast<int>(clips_.size()));
    return *clips_[static_cast<size_t>(slot)];
}

}  // namespace engine
