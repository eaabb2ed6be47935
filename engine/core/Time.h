#pragma once

namespace engine {

/// Game time as the frame loop keeps it. Read anywhere; written by the Engine only.
class Time {
public:
    /// The physics step: contacts are counted per step, so this number is gameplay.
    static constexpr float kFixedDeltaTime = 0.02f;

    /// Seconds of game time since the start, at the start of this frame.
    static float GameTime() { return static_cast<float>(time_); }
    static double GameTimeExact() { return time_; }
    /// Seconds since the previous frame.
    static float DeltaTime() { return deltaTime_; }
    /// Frames run so far (1 during the first frame).
    static int FrameCount() { return frameCount_; }

private:
    friend class Engine;
    static inline double time_ = 0;
    static inline float deltaTime_ = 0;
    static inline int frameCount_ = 0;
};

}  // namespace engine
