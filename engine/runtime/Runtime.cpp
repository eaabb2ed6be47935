#include "engine/runtime/Runtime.h"

#include "engine/tween/TweenManager.h"

namespace engine {

Runtime::Runtime() : engine_(std::make_unique<Engine>()) {
    engine_->AddHook(Phase::Tweens, [] { TweenManager::Main().Update(Time::DeltaTime()); });
}

Runtime::~Runtime() {
    // Objects go first (their OnDestroy may still kill tweens), then whatever tweens are left.
    engine_.reset();
    TweenManager::Main().KillAll(false);
}

}  // namespace engine
