/*
 * Ties a component to its game object and to the current context's engine, whose scheduler runs
 * routines with this component as owner.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

bool Component::IsActiveAndEnabled() const {
    return enabled && !IsDestroyPending() && gameObject_->activeInHierarchy();
}

void Component::StartRoutine(Routine routine) {
    if (IsDestroyPending()) return;  // a dying owner would drop it anyway
    Engine::Get().Routines().Start(this, std::move(routine));
}

namespace {

// Both parameters are taken by value: the coroutine frame keeps them across the wait, when a
// reference could dangle.
Routine InvokeAfter(float seconds, std::function<void()> call) {
    co_await WaitSeconds{seconds};
    call();
}

}  // namespace

void Component::Invoke(float seconds, std::function<void()> call) {
    // An empty function would throw when called.
    if (call) StartRoutine(InvokeAfter(seconds, std::move(call)));
}

void Component::StopAllRoutines() { Engine::Get().Routines().KillOwnedBy(this); }

}  // namespace engine
