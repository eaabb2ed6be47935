#pragma once

#include "engine/anim/AnimatorStateInfo.h"

namespace engine {

class Animator;

/// Callbacks on the states of an Animator's layer. Owned by the Animator (see Animator::AddBehaviour).
/// During a cross-fade from A to B: B's enter fires when the cross-fade starts, both get updates while it
/// runs, A's exit fires when it ends. A state gets no update in the frame it is entered or left.
/// Callbacks may set parameters and the speed (read from the next update) and request Play.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;

    /// The state has been entered.
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    /// One animator update of a running state.
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    /// The state has been left.
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
};

}  // namespace engine
