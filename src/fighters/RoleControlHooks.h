#pragma once

#include "engine/core/Component.h"
#include "fighters/RoleTpye.h"

class ColliderCheck;
class RoleControl;

/// What a fighter body calls on the fight coordinator that built it. The coordinator (RoleControl)
/// derives from this, so bodies compile and test without it.
class RoleControlBase {
public:
    virtual ~RoleControlBase() = default;

    /// A defender bone relay touches `attackCollider` (once per physics step and touching object).
    virtual void HandleRoleInCollider(ColliderCheck* defenseCheck, const engine::Collision& attackCollider) = 0;
    /// The body `fromRole` stood up again after lying; `frontUp` is passed through uninterpreted.
    virtual void RoleClampToStand(RoleTpye fromRole, bool frontUp) = 0;
    /// The body `fromRole` lost its balance.
    virtual void RoleLoseBalance(RoleTpye fromRole) = 0;
    /// The body `fromRole` is back on its feet.
    virtual void RoleRegainBalance(RoleTpye fromRole) = 0;
    /// The index of the level being played (-1: the introductory level), for choices kept per level.
    virtual int GameLevel() const { return -1; }
};
