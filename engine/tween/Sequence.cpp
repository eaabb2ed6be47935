/*
 * Plays a timeline by keeping its elements sorted by start time and translating the time of the
 * pass into time steps for each element. The Sequence methods that add tweens or callbacks all go
 * through SequenceNode::Place, which also keeps the pass length and the last start time that
 * Append and Join build on. Building has to end before the sequence first plays. From then on
 * Render drives the elements, and BeginPass rewinds them for another pass.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <vector>

#include "engine/tween/TweenManager.h"
#include "engine/tween/detail/TweenNode.h"

namespace engine {
namespace {

// A callback in a timeline: an empty pass that fires its function once per pass.
class CallbackNode final : public detail::TweenNode {
public:
    explicit CallbackNode(std::function<void()> callback) : callback_(std::move(callback)) {}

    // With no length, the callback is due as soon as the pass reaches its start time, and
    // appending one does not lengthen the sequence.
    double PassDuration() const override { return 0.0; }

    void ReleaseFunctions() override {
        TweenNode::ReleaseFunctions();
        callback_ = nullptr;
    }

protected:
    void Render(double) override { Fire(callback_); }

private:
    std::function<void()> callback_;
};

class SequenceNode final : public detail::TweenNode {
public:
    SequenceNode() { ease = Ease::Linear; }

    double PassDuration() const override { return duration_; }

    // Places a fresh node at `at`; elements keep start-time order (stable for equal times).
    void Place(double at, std::shared_ptr<TweenNode> node) {
        // An element's played time is counted from 0, so a node that has already run would be out
        // of step with it.
        assert(node && !node->Started() && !node->nested && "a sequence takes only fresh tweens");
        assert(node->loops >= 0 && "an endless tween cannot sit inside a sequence");
        assert(!Started() && "a sequence cannot change once it plays");
        node->nested = true;
        at = std::max(at, 0.0);
        // An element lengthens the pass only if it ends last: with a length of 2, one of 3 seconds
        // placed at 1 makes it 4, while one of 1 second placed at 0.5 leaves it at 2.
        duration_ = std::max(duration_, at + node->TotalDuration());
        lastAt_ = at;
        // Finds the first element that starts strictly later, so among equal times the one placed
        // first also plays first.
        const auto pos = std::upper_bound(elements_.begin(), elements_.end(), at,
                                          [](double t, const Element& e) { return t < e.at; });
        elements_.insert(pos, Element{.at = at, .node = std::move(node)});
    }

    // A pause is only extra length, not an element. lastAt_ stays put, so a Join after a pause
    // still lines up with the last placed element.
    void Extend(double seconds) { duration_ += std::max(seconds, 0.0); }
    double End() const { return duration_; }
    double LastAt() const { return lastAt_; }

    // Lets a sequence inside another one be rewound: the outer BeginPass calls this, and the
    // BeginPass here passes the reset on to its own elements.
    void ResetForReplay() override {
        TweenNode::ResetForReplay();
        BeginPass();
    }

    void ReleaseFunctions() override {
        TweenNode::ReleaseFunctions();
        for (Element& e : elements_) e.node->ReleaseFunctions();
    }

protected:
    // For an element of 2 seconds placed at 1, pass times 1.5 and 2.25 give targets 0.5 and 1.25,
    // hence steps of 0.5 and 0.75; from pass time 3 on it is run to its end.
    void Render(double passTime) override {
        for (Element& e : elements_) {
            // Elements are sorted by start time, so none after this one is due either.
            if (passTime < e.at) break;
            if (e.node->Finished()) continue;
            const double total = e.node->TotalDuration();
            const double target = passTime - e.at;
            if (target >= total) {
                // Infinity runs the element's remaining passes exactly to their ends, free of rounding.
                e.reached = true;
                e.node->Advance(std::numeric_limits<double>::infinity());
            } else {
                const double delta = std::max(target - e.time, 0.0);
                // The first arrival goes through even with a zero step, as when the pass time
                // equals the start time exactly; later zero steps are skipped.
                if (e.reached && delta <= 0.0) continue;
                e.reached = true;
                e.node->Advance(delta);
            }
            e.time = target;
            if (Halted()) return;  // a callback killed this sequence
        }
    }

    void BeginPass() override {
        for (Element& e : elements_) {
            e.node->ResetForReplay();
            e.time = 0.0;
            e.reached = false;
        }
    }

private:
    struct Element {
        double at = 0.0;
        std::shared_ptr<TweenNode> node;
        double time = 0.0;     // how far into the element this pass has played
        bool reached = false;  // the element has started in this pass
    };

    // Sorted by `at`; the early break in Render depends on it.
    std::vector<Element> elements_;
    double duration_ = 0.0;
    double lastAt_ = 0.0;
};

// The cast is unchecked. It holds because Create builds the handle around a SequenceNode; callers
// test for an empty handle first.
SequenceNode* AsSequence(const std::shared_ptr<detail::TweenNode>& node) {
    return static_cast<SequenceNode*>(node.get());
}

}  // namespace

Sequence Sequence::Create() {
    auto node = std::make_shared<SequenceNode>();
    TweenManager::Main().Add(node);
    return Sequence(node);
}

Sequence& Sequence::Append(Tween tween) {
    if (node_ && tween.node_) AsSequence(node_)->Place(AsSequence(node_)->End(), std::move(tween.node_));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (node_) AsSequence(node_)->Extend(seconds);
    return *this;
}

// The callback's node is never added to the manager, so the sequence alone runs it. After a
// 2-second tween it sits at 2, and a tween appended next also starts at 2 but comes after it in
// the list.
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (node_) AsSequence(node_)->Place(AsSequence(node_)->End(), std::make_shared<CallbackNode>(std::move(callback)));
    return *this;
}

// With tweens of 1 and 2 seconds appended, a joined one of 3 seconds starts at 1 and the next
// Append at 4. Callbacks and inserted tweens count as the last placed element too.
Sequence& Sequence::Join(Tween tween) {
    if (node_ && tween.node_) AsSequence(node_)->Place(AsSequence(node_)->LastAt(), std::move(tween.node_));
    return *this;
}

Sequence& Sequence::Insert(float seconds, Tween tween) {
    if (node_ && tween.node_) AsSequence(node_)->Place(seconds, std::move(tween.node_));
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> callback) {
    if (node_) AsSequence(node_)->Place(seconds, std::make_shared<CallbackNode>(std::move(callback)));
    return *this;
}

// This hides the Tween method rather than overriding it: a call through a Tween reference sets the
// same node but returns a Tween.
Sequence& Sequence::SetLoops(int loops) {
    Tween::SetLoops(loops);
    return *this;
}

Sequence& Sequence::SetLink(std::weak_ptr<const void> token) {
    Tween::SetLink(std::move(token));
    return *this;
}

Sequence& Sequence::OnUpdate(std::function<void()> callback) {
    Tween::OnUpdate(std::move(callback));
    return *this;
}

Sequence& Sequence::OnStepComplete(std::function<void()> callback) {
    Tween::OnStepComplete(std::move(callback));
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
    Tween::OnComplete(std::move(callback));
    return *this;
}

// Repeats are not counted, and an empty handle gives 0.
float Sequence::Duration() const { return node_ ? static_cast<float>(node_->PassDuration()) : 0.0f; }

}  // namespace engine
