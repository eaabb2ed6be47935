#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
class TweenNode;
}

/// Plays tweens. The frame loop calls Main().Update(dt) once per frame, after the routines.
///
/// A tween added during an update (from a callback) waits for the next update. Killing any tween
/// during an update is safe: it is skipped from then on and dropped at the end of the update.
class TweenManager {
public:
    TweenManager() = default;
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// The manager every Tween and Sequence factory adds to: the current context's.
    static TweenManager& Main();

    /// Advances every playing tween by dt seconds of game time (negative counts as 0). Must not be called
    /// from inside a tween callback.
    void Update(float dt);
    /// Kills every tween, playing or waiting; with `complete`, each first jumps to its end.
    void KillAll(bool complete = false);
    /// Tweens that are waiting or playing and not yet finished (tweens inside sequences not counted).
    std::size_t ActiveCount() const;

    /// Takes a new top-level tween; it starts on the next Update. Used by the factories.
    void Add(std::shared_ptr<detail::TweenNode> node);

private:
    std::vector<std::shared_ptr<detail::TweenNode>> playing_;
    std::vector<std::shared_ptr<detail::TweenNode>> waiting_;
    bool updating_ = false;
};

}  // namespace engine
