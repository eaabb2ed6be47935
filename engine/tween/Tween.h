#pragma once

#include <functional>
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/Ease.h"

namespace engine {

namespace detail {
class TweenNode;
}

/// A handle to a tween that moves a value from its current value to an end value over a duration.
///
/// Tweens play in TweenManager::Main(): a new tween starts on the manager's next Update (its start value is
/// read then) and is advanced by that update's time step. An empty handle (default-constructed) ignores
/// every call. Handles are cheap to copy; all copies name the same tween. A finished tween stays
/// readable through its handles (IsActive() false) but never runs again.
class Tween {
public:
    /// An empty handle.
    Tween() = default;

    /// Moves getter()'s value to `end` over `duration` seconds, calling setter at every step.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    static Tween To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 end,
                    float duration);
    static Tween To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 end,
                    float duration);
    static Tween To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                    float duration);
    /// Moves a number from `from` to `to` over `duration` seconds, handing every step to setter.
    static Tween Value(float from, float to, float duration, std::function<void(float)> setter);
    /// Fades a colour's alpha (w) to `endAlpha`; the other channels are read anew at each step and kept.
    static Tween Fade(std::function<glm::vec4()> getColour, std::function<void(glm::vec4)> setColour, float endAlpha,
                      float duration);
    /// Scales to `end` (per axis).
    static Tween Scale(std::function<glm::vec3()> getScale, std::function<void(glm::vec3)> setScale, glm::vec3 end,
                       float duration);
    /// Scales uniformly to `end` on every axis.
    static Tween Scale(std::function<glm::vec3()> getScale, std::function<void(glm::vec3)> setScale, float end,
                       float duration);
    /// Moves an anchor point (fractions of the parent's size); the setter decides which corners follow.
    static Tween Anchor(std::function<glm::vec2()> getAnchor, std::function<void(glm::vec2)> setAnchor, glm::vec2 end,
                        float duration);

    /// The easing curve (default kDefaultEase). Sequences play their own time linearly and ignore it.
    Tween& SetEase(Ease ease);
    /// Number of passes; -1 repeats without end. Each pass restarts from the captured start value.
    Tween& SetLoops(int loops);
    /// Binds the tween to an object's life token: once it expires the tween ends without touching its
    /// setter or any callback again.
    Tween& SetLink(std::weak_ptr<const void> token);
    /// Called after every step that moved the tween.
    Tween& OnUpdate(std::function<void()> callback);
    /// Called at the end of every pass.
    Tween& OnStepComplete(std::function<void()> callback);
    /// Called once, when the last pass ends (never for endless loops unless killed with complete).
    Tween& OnComplete(std::function<void()> callback);

    /// Stops the tween for good. With `complete`, first jumps to the end of the current pass (end value
    /// written, sequence callbacks of the pass fired) and calls OnComplete. Safe during Update and from
    /// the tween's own callbacks.
    void Kill(bool complete = false);
    /// Neither finished nor killed (also true before the first update).
    bool IsActive() const;
    /// Ran its last pass to the end (or was killed with complete).
    bool IsComplete() const;
    /// Whether this handle names a tween at all.
    explicit operator bool() const { return node_ != nullptr; }

protected:
    explicit Tween(std::shared_ptr<detail::TweenNode> node) : node_(std::move(node)) {}

    std::shared_ptr<detail::TweenNode> node_;

    friend class Sequence;
};

}  // namespace engine
