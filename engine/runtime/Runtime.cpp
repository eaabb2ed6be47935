#include "engine/runtime/Runtime.h"

#include "engine/scene/AnimatorComponent.h"
#include "engine/scene/PhysicsScene.h"
#include "engine/scene/RagdollComponent.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

template <class T, class Fn>
void ForEachLive(const std::vector<T*>& all, Fn&& fn) {
    std::vector<Ref<T>> list(all.begin(), all.end());  // a call may destroy others
    for (auto& ref : list) {
        if (T* c = ref.Get(); c && c->IsActiveAndEnabled()) fn(*c);
    }
}

}  // namespace

Runtime::Runtime(Context& context) : context_(context) {
    context_.MakeCurrent();
    engine_ = std::make_unique<Engine>(context_);
    physics_ = std::make_unique<PhysicsScene>(PhysicsWorldDef{}, context_);
    engine_->AddHook(Phase::PhysicsStep, [this] { physics_->FixedStep(); });
    engine_->AddHook(Phase::Tweens, [] { TweenManager::Main().Update(Time::DeltaTime()); });
    engine_->AddHook(Phase::Animate, [] {
        ForEachLive(AnimatorComponent::All(), [](AnimatorComponent& a) { a.Animate(Time::DeltaTime()); });
    });
    engine_->AddHook(Phase::PostLate, [] {
        ForEachLive(AnimatorComponent::All(), [](AnimatorComponent& a) { a.SolveIK(); });
        // The final animated pose of this frame is what the ragdolls follow in the next steps.
        ForEachLive(RagdollComponent::All(), [](RagdollComponent& r) { r.FeedTargets(Time::DeltaTime()); });
    });
}

Runtime::~Runtime() {
    Context::Scope scope(context_);
    // Objects go first (their OnDestroy releases bodies and tweens), then the world and leftover tweens.
    engine_.reset();
    physics_.reset();
    TweenManager::Main().KillAll(false);
}

}  // namespace engine
