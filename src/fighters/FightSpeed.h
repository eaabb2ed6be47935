#pragma once

/// The speed phases of one attack, as the attacker's action controller plays them.
enum class FightSpeed {
    BeginFight = 0,        ///< the attack state began: slow motion, the whole clip takes 15 s
    InCollider = 1,        ///< a decisive contact or the time limit: the rest of the clip hurries
    InUserTouchBegin = 2,  ///< the player grabbed a limb: the attack freezes
    InUserTouchEnd = 3,    ///< the player let go: slow motion again
    EndFight = 4,          ///< the attack is over (or the attacker fell): normal speed
};
