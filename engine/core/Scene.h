#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"

namespace engine {

class Scene;

/// Something that builds an object tree under a parent and returns its root (a prefab, as code).
struct Template {
    std::function<GameObject*(Scene&, Transform* parent)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

/// Owns the game objects. Destroy is deferred to the end of the frame; the play scene can be
/// rebuilt (reloaded), keeping the objects marked with DontDestroyOnLoad. A scene belongs to the context
/// it was made in: its objects reach their run's state (screen, prefs, physics...) through context().
class Scene {
public:
    explicit Scene(Context& context = Context::Current());
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// A new active object under `parent` (nullptr: top level).
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    /// Builds `tpl` under `parent`; returns its root or nullptr for an empty template.
    GameObject* Instantiate(const Template& tpl, Transform* parent = nullptr);

    /// Destroys a game object (with its children) or a component at the end of the frame.
    void Destroy(Object* object);
    /// Destroys now. Never call it on an object whose code is running up the stack.
    void DestroyImmediate(Object* object);
    /// Frees what Destroy marked (the frame loop calls it at the end of the frame).
    void FlushDestroyed();

    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    /// Top-level object by name (first match).
    GameObject* Find(std::string_view name) const;
    std::vector<GameObject*> RootObjects() const;

    /// Keeps a top-level object when the scene is reloaded.
    void DontDestroyOnLoad(GameObject* object);

    /// The builder of the play scene, run by Load().
    void SetBuilder(std::function<void(Scene&)> builder) { builder_ = std::move(builder); }
    /// Destroys every object not kept across loads, then runs the builder.
    void Load();
    /// Asks for Load() at the end of this frame.
    void RequestLoad() { loadRequested_ = true; }
    bool LoadRequested() const { return loadRequested_; }
    int LoadCount() const { return loadCount_; }
    /// Called by every Load() once the old objects are gone, before the builder runs.
    std::function<void(int loadCount)> onLoad;

    /// Live components in creation order (skips ones pending destroy).
    const std::vector<Component*>& LiveComponents() const { return components_; }
    /// Live components sorted by execution order (ties: creation order), for the update phases. Rebuilt
    /// only after a component was added or freed; an entry freed since reads as nullptr, and components
    /// added since appear at the next call, so a phase iterates a stable list without copying it.
    const std::vector<Component*>& UpdateOrder();
    /// Components added but not yet started.
    void RunStarts();
    size_t ObjectCount() const { return objects_.size(); }
    /// The context this scene was made in.
    Context& context() const { return context_; }

private:
    friend class GameObject;
    void RegisterComponent(Component* c);
    void Awaken(GameObject& go);
    void MarkDestroy(GameObject& go);
    void FreeObject(GameObject* go);
    void FreeComponent(Component* c);

    Context& context_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    std::vector<Component*> updateOrder_;
    bool updateOrderDirty_ = true;
    std::vector<Component*> toStart_;
    std::vector<Object*> pendingDestroy_;
    std::vector<Object*> flushing_;
    std::function<void(Scene&)> builder_;
    bool loadRequested_ = false;
    int loadCount_ = 0;
};

}  // namespace engine
