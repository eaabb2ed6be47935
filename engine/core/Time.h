#pragma once

#include "engine/core/Context.h"

namespace engine {

/// Game time as the frame loop keeps it, one clock per context. Read anywhere; written by the Engine only.
class Time {
public:
    /// The physics step: contacts are counted per step, so this number is gameplay.
    static constexpr float kFixedDeltaTime = 0.02f;

    /// Seconds of game time since the start, at the start of this frame.
    static float GameTime() { return static_cast<float>(Clock().time); }
    static double GameTimeExact() { return Clock().time; }
    /// Seconds since the previous frame.
    static float DeltaTime() { return Clock().deltaTime; }
    /// Frames run so far (1 during the first frame).
    static int FrameCount() { return Clock().frameCount; }

private:
    friend class Engine;
    struct State {
        double time = 0;
        float deltaTime = 0;
        int frameCount = 0;
    };
    static State& Clock() { return Context::Current().Get<State>(); }
};

}  // namespace engine
