#pragma once

#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/SceneLighting.h"

class CounterReplay;

namespace app {

/// What a clip is: 720 x 1280 at 30 frames a second, one pass of the slowed counter (6 s).
struct ClipDef {
    int width = 720;
    int height = 1280;
    int fps = 30;
    int threads = 2;
    engine::SceneLighting lighting;
    /// The impact's sound, mixed in at the counter's contact (a WAV under the assets).
    std::string impactSound = "sounds/spear_hit.wav";
};

/// What one clip took.
struct ClipReport {
    int frames = 0;
    double seconds = 0.0;   ///< the clip's length
    double impactAt = 0.0;  ///< where the impact's sound starts in it, seconds
    long long bytes = 0;
};

/// The impact's sound as a mono track of `seconds` at `rate`, the sound starting at `at` seconds.
engine::Result<std::vector<float>> ImpactTrack(const std::string& wavPath, double seconds, double at, int rate);

/// Draws one pass of `replay`'s slowed window from its second camera and encodes it as an MP4 (H.264,
/// AAC) at `path`. Needs a current GL context.
engine::Result<ClipReport> SaveCounterClip(const CounterReplay& replay, const std::string& path,
                                           const ClipDef& def = {});

}  // namespace app
