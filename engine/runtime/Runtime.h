#pragma once

#include <memory>

#include "engine/core/Engine.h"

namespace engine {

/// The engine with every module wired into its frame: what the game and its scenario tests run on.
/// Core tests use a bare Engine instead.
class PhysicsScene;

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Engine& GetEngine() { return *engine_; }
    Scene& GetScene() { return engine_->GetScene(); }
    void Frame(float dt) { engine_->Frame(dt); }
    PhysicsScene& Physics() { return *physics_; }

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<PhysicsScene> physics_;
};

}  // namespace engine
