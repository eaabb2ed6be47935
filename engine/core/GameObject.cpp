/*
 * Builds a game object around its transform, links components to it before Register hands them to
 * the scene, and recomputes the cached hierarchy flag from activeSelf_ and the parent's flag.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string objectName) : name(std::move(objectName)), scene_(&scene) {
    auto t = std::unique_ptr<Transform>(new Transform());
    t->gameObject_ = this;
    t->awoken_ = t->started_ = true;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->gameObject_ = this;
    components_.push_back(std::move(component));
}

void GameObject::Register(Component* component) { scene_->RegisterComponent(component); }

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_->Parent();
    const bool active = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    if (active == activeInHierarchy_) return;  // the subtree below already agrees
    // Written before the recursion because each child reads its parent's flag.
    activeInHierarchy_ = active;
    for (Transform* child : transform_->Children()) child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    // An object switched on under an inactive parent stays inactive in the hierarchy, so nothing
    // is awakened yet.
    if (active && activeInHierarchy()) scene_->Awaken(*this);
}

}  // namespace engine
