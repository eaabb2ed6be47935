#pragma once

#include <memory>

#include "engine/core/Engine.h"

namespace engine {

class PhysicsScene;

/// The engine with every module wired into its frame: what the game and its scenario tests run on.
/// Core tests use a bare Engine instead. A runtime lives in one context: it makes it current when it is
/// created and tears its objects, physics and tweens down inside it.
class Runtime {
public:
    /// A runtime in `context` (the current one unless given), made current.
    explicit Runtime(Context& context = Context::Current());
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Engine& GetEngine() { return *engine_; }
    Scene& GetScene() { return engine_->GetScene(); }
    void Frame(float dt) { engine_->Frame(dt); }
    PhysicsScene& Physics() { return *physics_; }
    Context& GetContext() { return context_; }

private:
    Context& context_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<PhysicsScene> physics_;
};

}  // namespace engine
