#pragma once

#include <functional>

#include "engine/anim/StateBehaviour.h"

/// The attacker animator's state relay: hands every state entry, state frame and state exit of the layer
/// it watches to the action controller, with the state's information (tag test, playback speed).
class AttackActionControl : public engine::StateBehaviour {
public:
    /// A relayed state callback.
    using StateCall = std::function<void(const engine::AnimatorStateInfo& stateInfo)>;

    /// Run when a state has been entered (during a cross-fade, before the old state is left); may be empty.
    StateCall enterCall;
    /// Run on every animator update of a running state; may be empty.
    StateCall updateCall;
    /// Run when a state has been left; may be empty.
    StateCall finishCall;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};
