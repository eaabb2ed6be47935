/*
 * Hands calls from posting threads to the draining one.
 */
#include "engine/ads/MainThreadQueue.h"

namespace engine::ads {

void MainThreadQueue::Post(std::function<void()> call) {
    if (!call) return;
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(call));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> calls;
    {
        // The lock ends before the calls run, so a call may itself post without deadlock.
        std::lock_guard lock(mutex_);
        calls.swap(pending_);
    }
    for (auto& call : calls) call();
}

}  // namespace engine::ads
