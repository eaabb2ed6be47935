#pragma once

#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

class Component;
namespace detail {
struct RoutineTask;
}

/// Waits `seconds` of game time; resumes in the first frame at or after that time (never the same frame).
struct WaitSeconds {
    float seconds;
};
/// Resumes in the next frame's routine phase.
struct NextFrame {};
/// Resumes at the end of the current frame (after rendering).
struct EndOfFrame {};
/// Resumes in the first routine phase (from the next frame on) in which `predicate` returns true.
/// Await it by name: `WaitUntil ready{[this] { return done; }}; co_await ready;`.
struct WaitUntil {
    std::function<bool()> predicate;
};

/// A C++20 coroutine run by the frame loop and owned by a component (Component::StartRoutine).
/// It runs at once up to its first wait; it dies with its owner and never resumes after it.
/// A routine may `co_await` another routine: the inner one runs to its end first.
class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Trivially copyable on purpose: GCC 12 may copy an awaiter bitwise inside the coroutine frame,
        // and one owning a std::function then frees its target twice. The predicate goes straight to
        // the running task instead.
        struct WaitAwaiter {
            int kind;
            double seconds;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> h);
            void await_resume() const noexcept {}
        };
        WaitAwaiter await_transform(WaitSeconds w) { return {0, w.seconds}; }
        WaitAwaiter await_transform(NextFrame) { return {1, 0}; }
        WaitAwaiter await_transform(EndOfFrame) { return {2, 0}; }
        // Only a named WaitUntil: GCC 12 destroys a temporary with a destructor in a co_await operand
        // twice, so `co_await WaitUntil{...}` would free the predicate's captures twice.
        WaitAwaiter await_transform(WaitUntil& w) {
            HandOverPredicate(std::move(w.predicate));
            return {3, 0};
        }
        WaitAwaiter await_transform(WaitUntil&& w) = delete;
        static void HandOverPredicate(std::function<bool()>&& predicate);
        Routine&& await_transform(Routine&& inner) { return std::move(inner); }
    };

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine from another routine.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> outer);
    void await_resume() const noexcept {}

    /// Hands the coroutine over (the scheduler takes ownership).
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

}  // namespace engine
