/*
 * Keeps a bounded queue and a drop counter under one mutex, so posting threads and the draining
 * thread can share them.
 */
#include "platform/android/NativeMessages.h"

#include <utility>

bool NativeMessages::Post(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (text.size() > kMaxBytes || pending_.size() >= kMaxPending) {
        ++dropped_;
        return false;
    }
    pending_.push_back(std::move(text));
    return true;
}

void NativeMessages::Drop() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++dropped_;
}

std::vector<std::string> NativeMessages::TakeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Moves the strings out to keep the locked time short; the moved-from strings left in the
    // deque are then cleared.
    std::vector<std::string> taken(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_.clear();
    return taken;
}

int NativeMessages::TakeDropped() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(dropped_, 0);
}
