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

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->Parent()) {
        if (!t->gameObject().activeSelf_) return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (active && activeInHierarchy()) scene_->Awaken(*this);
}

}  // namespace engine
