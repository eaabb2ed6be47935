#pragma once

#include <memory>

namespace engine {

/// Base of everything that lives in a scene and can be destroyed: game objects and components.
/// Non-copyable; each has a unique instance id and a life token that expires when it is destroyed.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique for the run of the process; never reused.
    int GetInstanceID() const { return instanceId_; }

    /// Expires when the object is destroyed; tweens and handles watch it.
    std::weak_ptr<const void> LifeToken() const { return life_; }

    /// True from Destroy() until the object is freed at the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }

private:
    friend class Scene;
    int instanceId_;
    bool destroyPending_ = false;
    std::shared_ptr<const int> life_;
};

}  // namespace engine
