#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Context.h"
#include "engine/tween/detail/TweenNode.h"

namespace engine {

TweenManager::~TweenManager() {
    for (auto& node : playing_) node->ReleaseFunctions();
    for (auto& node : waiting_) node->ReleaseFunctions();
}

TweenManager& TweenManager::Main() { return Context::Current().Get<TweenManager>(); }

void TweenManager::Add(std::shared_ptr<detail::TweenNode> node) {
    assert(node);
    waiting_.push_back(std::move(node));
}

void TweenManager::Update(float dt) {
    assert(!updating_ && "TweenManager::Update called from a tween callback");
    updating_ = true;
    const double step = dt > 0.0f ? dt : 0.0f;

    // Tweens made before this update join now; those made by callbacks below wait in waiting_.
    playing_.insert(playing_.end(), std::make_move_iterator(waiting_.begin()), std::make_move_iterator(waiting_.end()));
    waiting_.clear();

    const std::size_t count = playing_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The copy keeps the node alive even if a callback drops every handle to it.
        const std::shared_ptr<detail::TweenNode> node = playing_[i];
        if (node->nested) continue;
        node->Advance(step);
    }

    // Finished tweens leave; their closures are freed here, outside any callback. Nested ones now belong
    // to their sequence.
    std::erase_if(playing_, [](const std::shared_ptr<detail::TweenNode>& node) {
        if (node->nested) return true;
        if (!node->Halted()) return false;
        node->ReleaseFunctions();
        return true;
    });
    updating_ = false;
}

void TweenManager::KillAll(bool complete) {
    // Copies: completing a tween may run callbacks that add new tweens.
    const auto playing = playing_;
    const auto waiting = waiting_;
    for (const auto& node : playing) {
        if (!node->nested) node->Kill(complete);
    }
    for (const auto& node : waiting) {
        if (!node->nested) node->Kill(complete);
    }
}

std::size_t TweenManager::ActiveCount() const {
    const auto live = [](const std::shared_ptr<detail::TweenNode>& node) { return !node->nested && !node->Finished(); };
    return static_cast<std::size_t>(std::count_if(playing_.begin(), playing_.end(), live) +
                                    std::count_if(waiting_.begin(), waiting_.end(), live));
}

}  // namespace engine
