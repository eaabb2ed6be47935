#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Routine;

/// One contact-stay report: the other object and the world contact points of this physics step.
struct Collision {
    GameObject* other = nullptr;    ///< the object touched (valid during the call only)
    GameObject* self = nullptr;     ///< the object that received the report
    std::vector<glm::vec3> points;  ///< world positions, at least one
};

/// Behaviour attached to a game object. The hooks run from the frame loop in a fixed order; see Engine.
/// Components are created by GameObject::AddComponent and destroyed with their object or by Destroy().
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    /// Disabled components get no update hooks (routines keep running, as they do on the owner).
    bool enabled = true;
    /// Enabled and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    /// Lower runs first within each update phase (ties: creation order).
    virtual int ExecutionOrder() const { return 0; }

    virtual void Awake() {}                            ///< when added (or when its object first becomes active)
    virtual void Start() {}                            ///< once, before its first update
    virtual void FixedUpdate() {}                      ///< every 0.02 s physics step, before the step
    virtual void Update() {}                           ///< once per frame
    virtual void LateUpdate() {}                       ///< once per frame, after animation
    virtual void OnDestroy() {}                        ///< before the component is freed
    virtual void OnApplicationPause(bool) {}           ///< pause (true) and resume (false); start counts as resume
    virtual void OnCollisionStay(const Collision&) {}  ///< once per physics step per touching object

    /// Runs a routine owned by this component: it dies (never resumes) when the component is destroyed.
    void StartRoutine(Routine routine);
    /// Ends every routine this component owns.
    void StopAllRoutines();
    /// Runs `call` once after `seconds` of game time, on a routine of this component (so it never runs
    /// once the component is gone).
    void Invoke(float seconds, std::function<void()> call);

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
};

}  // namespace engine
