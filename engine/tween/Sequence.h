#pragma once

#include <functional>
#include <memory>

#include "engine/tween/Tween.h"

namespace engine {

/// A timeline of tweens, pauses and callbacks that plays as one tween.
///
/// Tweens are placed by Append (after everything so far), Join (with the last placed tween) or Insert
/// (at a time). A tween given to a sequence must be fresh (not yet updated by the manager); from then
/// on the sequence plays it and the manager leaves it alone; set its loops (finite) and ease before placing
/// it, since its length is fixed then. Each pass of a looping sequence restarts its
/// tweens from the start values they captured the first time they played. Callbacks in the timeline
/// fire once per pass, when the pass reaches their time.
class Sequence : public Tween {
public:
    /// An empty handle.
    Sequence() = default;
    /// A new empty sequence, playing in TweenManager::Main() from its next update.
    static Sequence Create();

    /// Places `tween` after everything placed so far.
    Sequence& Append(Tween tween);
    /// Adds a pause of `seconds` after everything placed so far.
    Sequence& AppendInterval(float seconds);
    /// Places a callback after everything placed so far.
    Sequence& AppendCallback(std::function<void()> callback);
    /// Places `tween` at the start of the last placed tween, so both play together.
    Sequence& Join(Tween tween);
    /// Places `tween` at `seconds` from the start of the pass.
    Sequence& Insert(float seconds, Tween tween);
    /// Places a callback at `seconds` from the start of the pass.
    Sequence& InsertCallback(float seconds, std::function<void()> callback);

    // The Tween settings, returning the sequence so chains keep its type.
    Sequence& SetLoops(int loops);
    Sequence& SetLink(std::weak_ptr<const void> token);
    Sequence& OnUpdate(std::function<void()> callback);
    Sequence& OnStepComplete(std::function<void()> callback);
    Sequence& OnComplete(std::function<void()> callback);

    /// Length of one pass in seconds.
    float Duration() const;

private:
    explicit Sequence(std::shared_ptr<detail::TweenNode> node) : Tween(std::move(node)) {}
};

}  // namespace engine
