#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    // Game code raises nothing; if a library does, end this routine and keep the game running.
    Log("routine ended by an exception");
}

void Routine::promise_type::WaitAwaiter::await_suspend(std::coroutine_handle<> h) {
    detail::RoutineTask* task = RoutineScheduler::Current();
    if (!task) return;  // not run by a scheduler: stays suspended until destroyed
    task->leaf = h;
    task->kind = kind;
    task->wakeTime = seconds;                  // made absolute by the scheduler
    if (kind != 3) task->predicate = nullptr;  // an earlier wait's captures go now
    task->registeredFrame = -1;                // filled in by the scheduler after the resume returns
}

void Routine::promise_type::HandOverPredicate(std::function<bool()>&& predicate) {
    // Not run by a scheduler: the routine never resumes, so the predicate is never asked.
    if (detail::RoutineTask* task = RoutineScheduler::Current()) task->predicate = std::move(predicate);
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> outer) {
    handle_.promise().continuation = outer;
    if (detail::RoutineTask* task = RoutineScheduler::Current()) task->leaf = handle_;
    return handle_;
}

}  // namespace engine
