/*
 * Creates, awakens, starts and frees game objects and their components, and rebuilds the scene on
 * load. A component enters through RegisterComponent, gets Awake once its object is active, waits
 * in toStart_ for RunStarts, and is handed out by UpdateOrder. Destroy only flags and queues;
 * FlushDestroyed later frees through FreeObject or FreeComponent, which also scrub the raw
 * pointers held in the other lists. Callbacks can run in the middle of these walks, so several
 * lists have entries blanked to nullptr rather than erased, and code reading them must expect
 * nulls.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/core/Engine.h"

namespace engine {

Scene::Scene(Context& context) : context_(context) {}

Scene::~Scene() {
    Context::Scope scope(context_);  // objects release what they hold in their own run
    // Free everything, children before parents, with the usual OnDestroy calls.
    for (GameObject* go : RootObjects()) {
        MarkDestroy(*go);
        FreeObject(go);
    }
    objects_.clear();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = go.get();
    objects_.push_back(std::move(go));
    if (parent) raw->transform().SetParent(parent, false);
    return raw;
}

GameObject* Scene::Instantiate(const Template& tpl, Transform* parent) {
    if (!tpl) return nullptr;
    return tpl.build(*this, parent);
}

void Scene::RegisterComponent(Component* c) {
    components_.push_back(c);
    updateOrderDirty_ = true;
    // On an inactive object the component stays un-awoken until Awaken reaches it. The flag is set
    // before the call so a nested Awaken cannot run Awake twice.
    if (c->gameObject().activeInHierarchy()) {
        c->awoken_ = true;
        c->Awake();
        toStart_.push_back(c);
    }
}

void Scene::Awaken(GameObject& go) {
    for (auto& c : go.components_) {
        if (!c->awoken_ && !c->IsDestroyPending()) {
            c->awoken_ = true;
            c->Awake();
            toStart_.push_back(c.get());
        }
    }
    for (Transform* child : go.transform().Children()) {
        // An inactive child cuts off its whole branch, even if objects below it are active
        // themselves.
        if (child->gameObject().activeSelf()) Awaken(child->gameObject());
    }
}

const std::vector<Component*>& Scene::UpdateOrder() {
    if (updateOrderDirty_) {
        // components_ holds no nulls, since freed entries are erased there, so the comparator may
        // dereference both sides. Holes left in the old order vanish with this copy.
        updateOrder_ = components_;
        std::stable_sort(updateOrder_.begin(), updateOrder_.end(),
                         [](Component* a, Component* b) { return a->ExecutionOrder() < b->ExecutionOrder(); });
        updateOrderDirty_ = false;
    }
    return updateOrder_;
}

void Scene::RunStarts() {
    // Start may add components; they start in the same pass.
    for (size_t i = 0; i < toStart_.size(); ++i) {
        // Read by index and copied out, because Start can grow toStart_ and move its storage. Null
        // marks a component freed while waiting.
        Component* c = toStart_[i];
        if (!c || c->started_ || c->IsDestroyPending()) continue;
        c->started_ = true;
        c->Start();
    }
    toStart_.clear();
}

// Flags the whole subtree at once but queues nothing. A later Destroy on a child of a marked
// object returns early, so parent then child leaves one queue entry, not two.
void Scene::MarkDestroy(GameObject& go) {
    go.destroyPending_ = true;
    for (auto& c : go.components_) c->destroyPending_ = true;
    for (Transform* child : go.transform().Children()) MarkDestroy(child->gameObject());
}

void Scene::Destroy(Object* object) {
    if (!object || object->IsDestroyPending()) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        MarkDestroy(*go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) return;  // a transform goes with its object only
        c->destroyPending_ = true;
    }
    pendingDestroy_.push_back(object);
}

// Skips the pending check that Destroy makes, so an object already queued can still be freed
// early.
void Scene::DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        MarkDestroy(*go);
        // It may also sit in the pending list: forget it there.
        std::replace(pendingDestroy_.begin(), pendingDestroy_.end(), object, static_cast<Object*>(nullptr));
        FreeObject(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) return;
        c->destroyPending_ = true;
        std::replace(pendingDestroy_.begin(), pendingDestroy_.end(), object, static_cast<Object*>(nullptr));
        FreeComponent(c);
    }
}

void Scene::FlushDestroyed() {
    // OnDestroy may destroy more: loop until nothing is pending.
    while (!pendingDestroy_.empty()) {
        // The swap leaves pendingDestroy_ empty, so Destroy calls made from OnDestroy collect
        // there for the next pass instead of growing the list being walked.
        flushing_.swap(pendingDestroy_);
        // Freeing scrubs later entries that point into what was freed (a child destroyed with its parent).
        for (size_t i = 0; i < flushing_.size(); ++i) {
            Object* o = std::exchange(flushing_[i], nullptr);
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                FreeObject(go);
            } else {
                FreeComponent(static_cast<Component*>(o));
            }
        }
        flushing_.clear();
    }
}

void Scene::FreeComponent(Component* c) {
    GameObject& go = c->gameObject();
    // A component that never had Awake gets no OnDestroy. Routines are killed after the callback,
    // which catches the ones it starts, and before the memory goes, because KillOwnedBy matches
    // the raw address.
    if (c->awoken_) c->OnDestroy();
    Engine::Get().Routines().KillOwnedBy(c);
    std::replace(toStart_.begin(), toStart_.end(), c, static_cast<Component*>(nullptr));
    components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
    // A phase may be walking the order list right now: blank the entry, rebuild at the next phase.
    std::replace(updateOrder_.begin(), updateOrder_.end(), c, static_cast<Component*>(nullptr));
    updateOrderDirty_ = true;
    for (auto* list : {&pendingDestroy_, &flushing_}) {
        std::replace(list->begin(), list->end(), static_cast<Object*>(c), static_cast<Object*>(nullptr));
    }
    // The erase destroys the component through its owning pointer, so this comes last and c
    // dangles afterwards.
    auto& list = go.components_;
    list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
}

void Scene::FreeObject(GameObject* root) {
    // Collect the subtree, tell every component, then free, children first.
    std::vector<GameObject*> subtree;
    // The stack yields a parent before its descendants: root A with children B and C gives A, C,
    // B. OnDestroy follows that order, while the collected objects still exist.
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        subtree.push_back(go);
        for (Transform* child : go->transform().Children()) stack.push_back(&child->gameObject());
    }
    for (GameObject* go : subtree) {
        for (auto& c : go->components_) {
            if (c->awoken_ && !dynamic_cast<Transform*>(c.get())) c->OnDestroy();
        }
    }
    auto& routines = Engine::Get().Routines();
    for (GameObject* go : subtree) {
        for (auto& c : go->components_) routines.KillOwnedBy(c.get());
    }
    // Drop them from the registries in one pass.
    std::unordered_set<const Object*> dying;
    for (GameObject* go : subtree) {
        dying.insert(go);
        for (auto& c : go->components_) dying.insert(c.get());
    }
    auto isDying = [&](Component* c) { return c && dying.count(c); };
    components_.erase(std::remove_if(components_.begin(), components_.end(), isDying), components_.end());
    toStart_.erase(std::remove_if(toStart_.begin(), toStart_.end(), isDying), toStart_.end());
    for (Component*& c : updateOrder_) {
        if (isDying(c)) c = nullptr;
    }
    updateOrderDirty_ = true;
    for (auto* list : {&pendingDestroy_, &flushing_}) {
        for (Object*& p : *list) {
            if (p && dying.count(p)) p = nullptr;
        }
    }
    // Takes the root out of a surviving parent's children_; it needs the objects alive, so it
    // precedes the erase below.
    root->transform().SetParent(nullptr, false);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* go = *it;
        // Detach children links so no freed pointer is left behind.
        go->transform().children_.clear();
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [&](auto& p) { return dying.count(p.get()) > 0; }),
                   objects_.end());
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& go : objects_) {
        if (go->tag == tag && !go->IsDestroyPending() && go->activeInHierarchy()) return go.get();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& go : objects_) {
        if (go->tag == tag && !go->IsDestroyPending() && go->activeInHierarchy()) out.push_back(go.get());
    }
    return out;
}

// Unlike the tag searches, this also returns inactive objects.
GameObject* Scene::Find(std::string_view name) const {
    for (auto& go : objects_) {
        if (!go->transform().Parent() && go->name == name && !go->IsDestroyPending()) return go.get();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& go : objects_) {
        if (!go->transform().Parent()) out.push_back(go.get());
    }
    return out;
}

void Scene::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The flag goes on the root because Load tests roots only; naming a nested object keeps its
    // entire tree.
    object->transform().Root()->gameObject().keepOnLoad_ = true;
}

void Scene::Load() {
    // Cleared first, so a RequestLoad made by OnDestroy, onLoad or the builder stays set for
    // another load.
    loadRequested_ = false;
    for (GameObject* go : RootObjects()) {
        if (!go->keepOnLoad_) Destroy(go);
    }
    FlushDestroyed();
    ++loadCount_;
    if (onLoad) onLoad(loadCount_);
    if (builder_) builder_(*this);
}

}  // namespace engine
