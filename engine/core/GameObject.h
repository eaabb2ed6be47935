#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

/// A named node of the scene with a transform and components. Created and owned by a Scene.
class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string objectName);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    /// Adds a component; `setup` fills its fields before its Awake runs (as a template would).
    template <class T>
    T* AddComponent(const std::function<void(T&)>& setup = {}) {
        auto component = std::make_unique<T>();
        T* raw = component.get();
        Attach(std::move(component));
        if (setup) setup(*raw);
        Register(raw);
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyPending()) return t;
        }
        return nullptr;
    }
    /// This object's component or the first found in its children, depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = true) const {
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->Children()) {
            if (!includeInactive && !child->gameObject().activeSelf()) continue;
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = true) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent too (kept up to date by SetActive and Transform::SetParent).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

private:
    friend class Scene;
    friend class Transform;
    // Recomputes the cached hierarchy flag of this object and its subtree after a change above.
    void RefreshActiveInHierarchy();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
        }
        for (Transform* child : transform_->Children()) {
            if (!includeInactive && !child->gameObject().activeSelf()) continue;
            child->gameObject().CollectInChildren<T>(out, includeInactive);
        }
    }
    void Attach(std::unique_ptr<Component> component);
    void Register(Component* component);

    Scene* scene_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // cached: read by every component in every phase
    bool keepOnLoad_ = false;
};

}  // namespace engine
