#pragma once

#include <functional>
#include <utility>

#include "engine/core/Component.h"

/// Stand-in for the fight coordinator in the attacker's tests: counts the calls the attacker makes.
class RoleControl : public engine::Component {
public:
    int attackFinishCalls = 0;  ///< RoleAttackFinish calls
    int fightBeginCalls = 0;    ///< ToFightAction calls (the play screen's fight-begin callback)

    void RoleAttackFinish() { ++attackFinishCalls; }
    void ToFightAction() { ++fightBeginCalls; }
    /// No host here: a delay runs on its owner, or on its caller.
    void DelayCall(float seconds, std::function<void()> call, engine::Component* owner, engine::Component& caller) {
        (owner ? *owner : caller).Invoke(seconds, std::move(call));
    }
};
