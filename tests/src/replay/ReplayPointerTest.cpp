/*
 * Records a scripted drag through RecordingPointer and plays the samples back through
 * PlaybackPointer, expecting the same pointer state in each frame. Both work from the previous
 * frame, so the loops must hand every result back in as the next call's previous one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "replay/ReplayPointer.h"

namespace {

// A drag as a source reports it: idle frames, a press, moves, a still hold, a release, idle again.
engine::PointerFrame Scripted(int frame, const engine::PointerFrame& previous) {
    engine::PointerFrame f = replay::Carry(previous);
    if (frame == 3) {
        f.buttonDown = f.buttonHeld = true;
        f.position = {100.0f, 200.0f};
    } else if (frame > 3 && frame < 8) {
        f.position = previous.position + glm::vec2(3.25f, -1.5f);
    } else if (frame == 12) {
        f.buttonUp = true;
        f.buttonHeld = false;
    } else if (frame == 13) {
        f.position = {7.0f, 9.0f};  // a mouse moving with no button
    }
    return f;
}

TEST(ReplayPointer, PlaybackHandsOutTheRecordedFramesExactly) {
    std::vector<replay::PointerSample> samples;
    int polled = 0;
    // Counts its own calls to number the frames, so it must be polled exactly once per frame.
    auto inner = std::make_unique<engine::FunctionPointerSource>(
        [&polled](const engine::PointerFrame& previous, engine::PointerFrame& next) {
            next = Scripted(polled++, previous);
        });
    replay::RecordingPointer recorder(std::move(inner), samples);
    std::vector<engine::PointerFrame> seen;
    engine::PointerFrame previous;
    for (int i = 0; i < 20; ++i) {
        engine::PointerFrame next;
        recorder.Poll(previous, next);
        seen.push_back(next);
        previous = next;
    }
    EXPECT_EQ(recorder.Frames(), 20);
    // Only frames that differ from the carried-on one are written down: press, 4 moves, release, move.
    ASSERT_EQ(samples.size(), 7u);
    EXPECT_EQ(samples.front().frame, 3);

    replay::PlaybackPointer playback(samples);
    // Playback starts from the same empty state as the recording did; a wrong frame would be
    // carried into those after it.
    previous = {};
    for (int i = 0; i < 20; ++i) {
        engine::PointerFrame next;
        playback.Poll(previous, next);
        EXPECT_EQ(next.buttonDown, seen[i].buttonDown) << "frame " << i;
        EXPECT_EQ(next.buttonUp, seen[i].buttonUp) << "frame " << i;
        EXPECT_EQ(next.buttonHeld, seen[i].buttonHeld) << "frame " << i;
        EXPECT_EQ(next.position, seen[i].position) << "frame " << i;
        previous = next;
    }
}

// A null source is allowed: the position is carried over from the previous frame, and as nothing
// differs, no sample is written.
TEST(ReplayPointer, WithoutAnInnerSourceThePointerRestsAndNothingIsRecorded) {
    std::vector<replay::PointerSample> samples;
    replay::RecordingPointer recorder(nullptr, samples);
    engine::PointerFrame previous;
    previous.position = {5.0f, 6.0f};
    engine::PointerFrame next;
    recorder.Poll(previous, next);
    EXPECT_EQ(next.position, previous.position);
    EXPECT_FALSE(next.buttonHeld);
    EXPECT_TRUE(samples.empty());
}

}  // namespace
