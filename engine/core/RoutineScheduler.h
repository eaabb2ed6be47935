#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

namespace detail {
/// One running routine chain: the outermost coroutine and where it waits now.
struct RoutineTask {
    Ref<Component> owner;
    const Component* ownerRaw = nullptr;
    std::coroutine_handle<Routine::promise_type> root;
    std::coroutine_handle<> leaf;
    int kind = 1;  // 0 seconds, 1 next frame, 2 end of frame, 3 until
    double wakeTime = 0;
    std::function<bool()> predicate;
    int registeredFrame = 0;
    bool dead = false;
};
}  // namespace detail

/// Keeps and resumes routines for the frame loop. Owned by the Engine.
class RoutineScheduler {
public:
    ~RoutineScheduler();
    /// Starts `routine` on `owner`: runs it up to its first wait.
    void Start(Component* owner, Routine routine);
    /// Resumes what is due in the frame's routine phase (`endOfFrame` false) or at the frame's end.
    void Tick(double now, int frame, bool endOfFrame);
    /// Destroys every routine of `owner` (no resume, no callback).
    void KillOwnedBy(const Component* owner);
    void KillAll();
    int Count() const;

    /// The task whose coroutine is running now (set while resuming).
    static detail::RoutineTask* Current();

private:
    void Resume(detail::RoutineTask& task);
    void Compact();
    std::vector<std::unique_ptr<detail::RoutineTask>> tasks_;
    int depth_ = 0;
};

}  // namespace engine
