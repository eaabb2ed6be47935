#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {
// The engine running in a context.
struct EngineSlot {
    Engine* engine = nullptr;
};
}  // namespace

Engine::Engine(Context& context) : context_(context) {
    EngineSlot& slot = context_.Get<EngineSlot>();
    assert(!slot.engine && "one Engine per context at a time");
    slot.engine = this;
    context_.Get<Time::State>() = {};
    scene_ = std::make_unique<Scene>(context_);
}

Engine::~Engine() {
    Context::Scope scope(context_);  // objects and routines die in their own run
    scene_.reset();
    routines_.KillAll();
    context_.Get<EngineSlot>().engine = nullptr;
}

Engine& Engine::Get() {
    Engine* engine = Context::Current().Get<EngineSlot>().engine;
    assert(engine && "no Engine");
    return *engine;
}

bool Engine::Exists() { return Context::Current().Get<EngineSlot>().engine != nullptr; }

int Engine::AddHook(Phase phase, std::function<void()> fn) {
    int id = nextHookId_++;
    hooks_[static_cast<int>(phase)].push_back({id, std::move(fn)});
    return id;
}

void Engine::RemoveHook(int id) {
    for (auto& list : hooks_) {
        list.erase(std::remove_if(list.begin(), list.end(), [id](const Hook& h) { return h.id == id; }), list.end());
    }
}

void Engine::RunHooks(Phase phase) {
    auto list = hooks_[static_cast<int>(phase)];  // a hook may add or remove hooks
    for (auto& hook : list) hook.fn();
}

template <class Fn>
void Engine::ForEachComponent(Fn&& fn) {
    // The scene's cached order: components added meanwhile wait for the next phase (the list is only
    // rebuilt at its next call), ones freed meanwhile (DestroyImmediate) read as nullptr, and ones
    // destroyed with Destroy stay allocated until the end of the frame, failing IsActiveAndEnabled.
    const std::vector<Component*>& list = scene_->UpdateOrder();
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        // IsActiveAndEnabled, inline: this runs for every component three times a frame.
        if (c && c->started_ && c->enabled && !c->IsDestroyPending() && c->gameObject_->activeInHierarchy()) fn(*c);
    }
}

void Engine::Frame(float dt) {
    if (paused_) return;
    Context::Scope scope(context_);  // the frame runs in its own run's state
    Time::State& clock = context_.Get<Time::State>();
    clock.frameCount += 1;
    clock.deltaTime = dt;
    clock.time += dt;

    scene_->RunStarts();
    if (!started_) {
        started_ = true;
        // The start counts as the first resume.
        auto list = scene_->LiveComponents();
        std::vector<Ref<Component>> refs(list.begin(), list.end());
        for (auto& ref : refs) {
            if (Component* c = ref.Get()) c->OnApplicationPause(false);
        }
    }

    // 1. input
    RunHooks(Phase::Input);

    // 2. fixed steps due
    fixedAccumulator_ += dt;
    while (fixedAccumulator_ + 1e-7 >= Time::kFixedDeltaTime) {
        fixedAccumulator_ -= Time::kFixedDeltaTime;
        ForEachComponent([](Component& c) { c.FixedUpdate(); });
        RunHooks(Phase::PhysicsStep);
    }

    // 3. updates
    scene_->RunStarts();
    ForEachComponent([](Component& c) { c.Update(); });

    // 4. routines that are due
    routines_.Tick(clock.time, clock.frameCount, false);

    // 5. tweens, 6. animators
    RunHooks(Phase::Tweens);
    RunHooks(Phase::Animate);

    // 7. late updates, then IK solve and ragdoll targets
    ForEachComponent([](Component& c) { c.LateUpdate(); });
    RunHooks(Phase::PostLate);

    // 8. render, end-of-frame routines, destroys, a requested load
    RunHooks(Phase::Render);
    routines_.Tick(clock.time, clock.frameCount, true);
    scene_->FlushDestroyed();
    if (scene_->LoadRequested()) scene_->Load();
}

void Engine::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    Context::Scope scope(context_);
    auto list = scene_->LiveComponents();
    std::vector<Ref<Component>> refs(list.begin(), list.end());
    for (auto& ref : refs) {
        if (Component* c = ref.Get()) c->OnApplicationPause(paused);
    }
}

}  // namespace engine
