#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

/// Engine-level work slotted into the frame (physics, tweens, animators, IK, render...).
enum class Phase {
    Input,        ///< 1. poll the pointer
    PhysicsStep,  ///< 2. once per 0.02 s step, after the fixed-update hooks: step and report contacts
    Tweens,       ///< 5. after routines
    Animate,      ///< 6. state machines, sampling, IK pass callbacks
    PostLate,     ///< 7. after late-update hooks: IK solve, ragdoll targets
    Render,       ///< 8. draw (window only)
    kCount
};

/// The engine of a run: the scene, the routines and the frame loop. Create one per context (the app
/// or a test fixture does); Get() reaches the current context's engine from anywhere.
class Engine {
public:
    /// An engine in `context` (one at a time per context); its game time starts at 0.
    explicit Engine(Context& context = Context::Current());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static bool Exists();

    Scene& GetScene() { return *scene_; }
    Context& GetContext() { return context_; }
    RoutineScheduler& Routines() { return routines_; }

    /// Adds engine-level work to a phase; runs in the order added. Returns an id for RemoveHook.
    int AddHook(Phase phase, std::function<void()> fn);
    void RemoveHook(int id);

    /// Runs one frame of `dt` seconds, in the fixed order the game relies on, with its context current.
    void Frame(float dt);

    /// Pause (true) or resume (false) of the app, delivered to every component.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

private:
    template <class Fn>
    void ForEachComponent(Fn&& fn);
    void RunHooks(Phase phase);

    struct Hook {
        int id;
        std::function<void()> fn;
    };
    Context& context_;
    RoutineScheduler routines_;
    std::unique_ptr<Scene> scene_;
    std::vector<Hook> hooks_[static_cast<int>(Phase::kCount)];
    int nextHookId_ = 1;
    double fixedAccumulator_ = 0;
    bool started_ = false;
    bool paused_ = false;
};

}  // namespace engine
