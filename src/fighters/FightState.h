#pragma once

/// The phase of the current attack, held by the fight coordinator. Contacts count only in fightDoing.
enum class FightState : int {
    fightReady = 0,     ///< a ready check is running: the fighters are being brought to the start
    fightDoing = 1,     ///< the attack is under way; contacts are counted
    fightCollider = 2,  ///< a decisive contact has resolved this attack
    fightEnd = 3,       ///< the attack is over or a body lost balance
};
