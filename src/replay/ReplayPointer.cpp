/*
 * Stores pointer input as the frames that differ from a predicted one, and plays it back from the
 * same prediction. Carry is that prediction: recording compares each frame with it, and playback
 * starts from it and lays the due sample over it, so a change to Carry alters what existing
 * recordings mean. Both sides count polls from 0, which is what lines the samples up.
 */
#include "replay/ReplayPointer.h"

namespace replay {

engine::PointerFrame Carry(const engine::PointerFrame& previous) {
    engine::PointerFrame f;
    f.buttonHeld = previous.buttonHeld;
    f.position = previous.position;
    return f;
}

namespace {

bool SameAsCarried(const engine::PointerFrame& f, const engine::PointerFrame& carried) {
    return f.buttonDown == carried.buttonDown && f.buttonUp == carried.buttonUp && f.buttonHeld == carried.buttonHeld &&
           f.position == carried.position && f.touches.empty();
}

}  // namespace

RecordingPointer::RecordingPointer(std::unique_ptr<engine::PointerSource> inner, std::vector<PointerSample>& out)
    : inner_(std::move(inner)), out_(&out) {}

void RecordingPointer::Poll(const engine::PointerFrame& previous, engine::PointerFrame& next) {
    if (inner_) {
        inner_->Poll(previous, next);
    } else {
        next.position = previous.position;
    }
    // A replay carries the primary button only: desktop sources report no fingers.
    if (!SameAsCarried(next, Carry(previous))) {
        // A press at frame 5, held still until released at 9, gives two samples: 6 to 8 equal the
        // carried frame.
        out_->push_back({.frame = frame_,
                         .down = next.buttonDown,
                         .up = next.buttonUp,
                         .held = next.buttonHeld,
                         .position = next.position});
    }
    ++frame_;
}

PlaybackPointer::PlaybackPointer(std::vector<PointerSample> samples) : samples_(std::move(samples)) {}

void PlaybackPointer::Poll(const engine::PointerFrame& previous, engine::PointerFrame& next) {
    next = Carry(previous);
    // `next_` moves on only at an exact match, so samples must be in rising frame order.
    if (next_ < samples_.size() && samples_[next_].frame == frame_) {
        const PointerSample& s = samples_[next_++];
        next.buttonDown = s.down;
        next.buttonUp = s.up;
        next.buttonHeld = s.held;
        next.position = s.position;
    }
    ++frame_;
}

}  // namespace replay
