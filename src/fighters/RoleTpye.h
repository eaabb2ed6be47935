#pragma once

/// Which side of a fight a body plays. Only RoleAttack and RoleDefense are used for bodies.
enum class RoleTpye : int {
    NONE = 0,
    RoleAttack = 1,
    RoleDefense = 2,
    RoleLooker = 3,
};
