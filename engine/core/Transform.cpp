/*
 * Stores each transform's local pose and derives the world matrix, position and rotation from it
 * on demand. Setters write local values and call MarkDirty, which flags the subtree; world getters
 * call Refresh, which brings the parent chain up to date first. World setters convert into the
 * parent's space and end in the local setters. SetParent relinks both sides of the tree, which the
 * lookups then walk.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

Transform::~Transform() = default;

void Transform::MarkDirty() {
    // Holds because Refresh brings the parent up to date before clearing a child's flag, so a
    // clean transform has clean ancestors.
    if (dirty_) return;  // children of a dirty transform are dirty already
    dirty_ = true;
    for (Transform* child : children_) child->MarkDirty();
}

void Transform::Refresh() const {
    if (!dirty_) return;
    // translate * rotate * scale, written out: the two matrix products only multiply by ones and add
    // zeros, so this gives the same numbers without them.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    glm::mat4 local(1.0f);
    local[0] = glm::vec4(r[0] * localScale_.x, 0.0f);
    local[1] = glm::vec4(r[1] * localScale_.y, 0.0f);
    local[2] = glm::vec4(r[2] * localScale_.z, 0.0f);
    local[3] = glm::vec4(localPosition_, 1.0f);
    inverseValid_ = false;
    if (parent_) {
        localToWorld_ = parent_->LocalToWorldMatrix() * local;
        // Rotation is composed apart from the matrix, whose columns also carry scale; normalizing
        // stops rounding error building up down the chain.
        worldRotation_ = glm::normalize(parent_->Rotation() * localRotation_);
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    worldPosition_ = glm::vec3(localToWorld_[3]);
    dirty_ = false;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    MarkDirty();
}
glm::vec3 Transform::LocalEulerAngles() const { return engine::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(Euler(degrees)); }

glm::vec3 Transform::Position() const {
    Refresh();
    return worldPosition_;
}
glm::quat Transform::Rotation() const {
    Refresh();
    return worldRotation_;
}

// World to parent space: under an unrotated parent at x = 10 with scale 2, a target x of 14
// becomes local (14 - 10) / 2 = 2.
void Transform::SetPosition(const glm::vec3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(const glm::quat& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
}

glm::vec3 Transform::EulerAngles() const { return engine::EulerAngles(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(Euler(degrees)); }

// Multiplies component by component up the chain, uncached: parent (2, 2, 2) and local (1, 3, 1)
// give (2, 6, 2).
glm::vec3 Transform::LossyScale() const { return parent_ ? parent_->LossyScale() * localScale_ : localScale_; }

glm::vec3 Transform::Right() const { return Rotation() * kRight; }
glm::vec3 Transform::Up() const { return Rotation() * kUp; }
glm::vec3 Transform::Forward() const { return Rotation() * kForward; }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldToLocal() * glm::vec4(p, 1.0f));
}
// Directions use rotation alone, so scale does not change their length, unlike points.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return Rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(Rotation()) * d; }

const glm::mat4& Transform::LocalToWorldMatrix() const {
    Refresh();
    return localToWorld_;
}
glm::mat4 Transform::WorldToLocalMatrix() const { return WorldToLocal(); }

const glm::mat4& Transform::WorldToLocal() const {
    Refresh();
    // Children setting their world pose ask for it once each; the matrix changes only on Refresh.
    if (!inverseValid_) {
        worldToLocal_ = glm::inverse(localToWorld_);
        inverseValid_ = true;
    }
    return worldToLocal_;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    glm::vec3 p = Position();
    glm::quat q = Rotation();
    glm::vec3 s = LossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    gameObject().RefreshActiveInHierarchy();
    // MarkDirty stops at a transform already dirty, so the flag is cleared to force the walk
    // through the children.
    dirty_ = false;
    MarkDirty();
    if (worldPositionStays) {
        glm::vec3 ps = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
        // A world scale of 6 under a parent of scale 2 is stored as 3. Writing the field directly
        // is enough, as MarkDirty has just run.
        localScale_ = s / ps;
        SetPosition(p);
        SetRotation(q);
    }
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        // With "a/b", the first round looks for a, the next for b; without a slash, substr takes
        // the whole rest. Only the first child of a given name is followed, and an empty path
        // returns this transform.
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : at->children_) {
            if (child->gameObject().name == name) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

Transform* Transform::FindDeep(std::string_view name) {
    if (gameObject().name == name) return this;
    for (Transform* child : children_) {
        if (Transform* t = child->FindDeep(name)) return t;
    }
    return nullptr;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// True for the transform itself too; SetParent relies on this walk to refuse a descendant as
// parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == other) return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    // Top-level transforms all report 0; under a parent the index is attach order, since SetParent
    // appends.
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

}  // namespace engine
