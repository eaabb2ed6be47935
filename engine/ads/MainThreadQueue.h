#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine::ads {

/// Calls posted from any thread, run on the main thread when it drains the queue (between frames'
/// work). The only lock in the game's reach: SDK threads post, the frame loop drains.
class MainThreadQueue {
public:
    /// Thread-safe.
    void Post(std::function<void()> call);
    /// Runs what was posted, in order; calls posted meanwhile wait for the next drain. Main thread only.
    void Drain();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine::ads
