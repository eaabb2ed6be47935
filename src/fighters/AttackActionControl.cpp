/*
 * Passes the animator's state callbacks on to three optional hooks, which get only the state
 * information; calling an empty std::function would throw, so each is tested first.
 */
#include "fighters/AttackActionControl.h"

void AttackActionControl::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo& state, int) {
    if (enterCall) enterCall(state);
}

void AttackActionControl::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo& state, int) {
    if (updateCall) updateCall(state);
}

void AttackActionControl::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo& state, int) {
    if (finishCall) finishCall(state);
}
