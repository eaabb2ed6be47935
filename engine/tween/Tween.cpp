/*
 * Builds the nodes behind Tween handles and forwards the handle's calls to them. The factories
 * wrap a getter and a setter in a ValueNode, or a FadeNode for alpha, and add it to the main
 * manager. Startup captures the start value; Render turns pass time into an eased share of the way
 * and writes the result through the setter. Settings go straight into the shared node, so every
 * copy of a handle sees them, and an empty handle skips them.
 */
#include "engine/tween/Tween.h"

#include <glm/common.hpp>

#include "engine/tween/TweenManager.h"
#include "engine/tween/detail/TweenNode.h"

namespace engine {
namespace {

// A tween over a getter/setter pair of type T, for a duration that is never negative.
template <class T>
class AccessorNode : public detail::TweenNode {
public:
    // A negative or NaN duration fails the comparison and becomes 0.
    AccessorNode(std::function<T()> getter, std::function<void(T)> setter, float duration)
        : getter_(std::move(getter)), setter_(std::move(setter)), duration_(duration > 0.0f ? duration : 0.0f) {}

    double PassDuration() const override { return duration_; }

    // Leaves both accessors empty, and calling an empty std::function throws; this is why the
    // nodes below test them before use.
    void ReleaseFunctions() override {
        TweenNode::ReleaseFunctions();
        getter_ = nullptr;
        setter_ = nullptr;
    }

protected:
    /// The eased share of the way at `passTime`.
    float Eased(double passTime) const {
        // A zero duration counts as fully played, which avoids dividing by zero. Otherwise 0.5 s
        // into 2 s gives 0.25, which OutQuad eases to 0.4375.
        const float k = duration_ > 0.0 ? static_cast<float>(passTime / duration_) : 1.0f;
        return EaseValue(ease, k);
    }

    std::function<T()> getter_;
    std::function<void(T)> setter_;
    double duration_;
};

// A value of type T read by the getter at start and written by the setter at every step.
template <class T>
class ValueNode final : public AccessorNode<T> {
public:
    ValueNode(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
        : AccessorNode<T>(std::move(getter), std::move(setter), duration), end_(end) {}

protected:
    // Without a getter the start stays zero. The explicit this-> is needed because the base class
    // depends on T, so its members are not found by plain name.
    void Startup() override {
        if (this->getter_) start_ = this->getter_();
    }

    // The eased share may leave [0, 1] on the back curves, and mix() then extrapolates: going from
    // 0 to 10, OutBack writes about 10.88 halfway through. Setters must accept values beyond the
    // end.
    void Render(double passTime) override {
        // mix() lands exactly on start_ at 0 and end_ at 1, which start + (end - start) * e does not.
        if (this->setter_) this->setter_(glm::mix(start_, end_, this->Eased(passTime)));
    }

private:
    T start_{};
    T end_;
};

// Only a colour's alpha moves; the colour is read at every step so other writers keep their channels.
class FadeNode final : public AccessorNode<glm::vec4> {
public:
    FadeNode(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, float endAlpha, float duration)
        : AccessorNode<glm::vec4>(std::move(getter), std::move(setter), duration), end_(endAlpha) {}

protected:
    void Startup() override {
        if (getter_) start_ = getter_().w;
    }

    // Needs both accessors, since each step reads the colour, replaces w and writes it back.
    // Fading from 1 to 0 with OutQuad, the halfway share is 0.75 and the alpha 0.25.
    void Render(double passTime) override {
        if (!getter_ || !setter_) return;
        glm::vec4 colour = getter_();
        colour.w = glm::mix(start_, end_, Eased(passTime));
        setter_(colour);
    }

private:
    float start_ = 0.0f;
    float end_;
};

// Builds a value node and hands it to the main manager; the handle shares it.
template <class T>
std::shared_ptr<detail::TweenNode> StartValue(std::function<T()> getter, std::function<void(T)> setter, T end,
                                              float duration) {
    // The manager and the returned handle get the same node, so settings chained onto the handle
    // reach the tween before its first update.
    auto node = std::make_shared<ValueNode<T>>(std::move(getter), std::move(setter), end, duration);
    TweenManager::Main().Add(node);
    return node;
}

}  // namespace

Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    return Tween(StartValue<float>(std::move(getter), std::move(setter), end, duration));
}

Tween Tween::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 end,
                float duration) {
    return Tween(StartValue<glm::vec2>(std::move(getter), std::move(setter), end, duration));
}

Tween Tween::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 end,
                float duration) {
    return Tween(StartValue<glm::vec3>(std::move(getter), std::move(setter), end, duration));
}

Tween Tween::To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                float duration) {
    return Tween(StartValue<glm::vec4>(std::move(getter), std::move(setter), end, duration));
}

// The getter returns a copy of `from`, so the start does not depend on outside state. The setter's
// type selects the float overload of To.
Tween Tween::Value(float from, float to, float duration, std::function<void(float)> setter) {
    return To([from] { return from; }, std::move(setter), to, duration);
}

// Uses its own node because a ValueNode of vec4 would overwrite all four channels with values
// mixed from the captured start.
Tween Tween::Fade(std::function<glm::vec4()> getColour, std::function<void(glm::vec4)> setColour, float endAlpha,
                  float duration) {
    auto node = std::make_shared<FadeNode>(std::move(getColour), std::move(setColour), endAlpha, duration);
    TweenManager::Main().Add(node);
    return Tween(node);
}

Tween Tween::Scale(std::function<glm::vec3()> getScale, std::function<void(glm::vec3)> setScale, glm::vec3 end,
                   float duration) {
    return To(std::move(getScale), std::move(setScale), end, duration);
}

// The end is the same on each axis but the starts may differ: from (1, 2, 3) to 2, half of the way
// is (1.5, 2, 2.5).
Tween Tween::Scale(std::function<glm::vec3()> getScale, std::function<void(glm::vec3)> setScale, float end,
                   float duration) {
    return To(std::move(getScale), std::move(setScale), glm::vec3(end), duration);
}

Tween Tween::Anchor(std::function<glm::vec2()> getAnchor, std::function<void(glm::vec2)> setAnchor, glm::vec2 end,
                    float duration) {
    return To(std::move(getAnchor), std::move(setAnchor), end, duration);
}

// The curve is looked up at every step, so changing it while the tween plays can make the value
// jump.
Tween& Tween::SetEase(Ease ease) {
    if (node_) node_->ease = ease;
    return *this;
}

// Any negative count is stored as -1, the single mark for endless. A sequence asserts against it
// when the tween is placed, as it needs a finite length.
Tween& Tween::SetLoops(int loops) {
    if (node_) node_->loops = loops < 0 ? -1 : loops;
    return *this;
}

// Only a weak reference is taken, so the link does not keep the object alive.
Tween& Tween::SetLink(std::weak_ptr<const void> token) {
    if (node_) node_->SetLink(std::move(token));
    return *this;
}

// There is one slot per kind of callback; setting it again replaces the earlier function.
Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (node_) node_->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback) {
    if (node_) node_->onStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (node_) node_->onComplete = std::move(callback);
    return *this;
}

// Acts on the shared node, so the tween stops for all copies of the handle.
void Tween::Kill(bool complete) {
    if (node_) node_->Kill(complete);
}

// An empty handle is neither active nor complete, so a false result here does not by itself mean
// that a tween ran to its end.
bool Tween::IsActive() const { return node_ && !node_->Finished(); }

bool Tween::IsComplete() const { return node_ && node_->IsComplete(); }

}  // namespace engine
