#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/HumanoidBone.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Runtime.h"
#include "fighters/FightState.h"
#include "platform/android/NativeCall.h"
#include "support/FreshContext.h"
#include "support/SceneFigure.h"
#include "support/TempDir.h"

class ColliderCheck;
class Role;
class RoleAttackControl;
class RoleControl;
class RoleDefenseControl;

namespace fighttest {

/// How the attacker's bone moved since its last pose record.
enum class Motion { Toward, Away, Still };

/// A coordinator over two real ragdoll figures with real bone relays, no animation content: the
/// defender at the origin, the attacker 1.5 in front facing it, a hub for vibration and delayed calls.
/// Contacts are fed straight into HandleRoleInCollider with the relays' objects.
class FightFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    FightFixture();
    ~FightFixture() override;

    /// The relay of `bone` on a body.
    ColliderCheck* Relay(Role* body, engine::HumanoidBone bone) const;
    /// One contact report of the defender's `defenseBone` with the attacker's `attackBone`, the attacker
    /// bone having moved by `motion` since its last record.
    void Touch(engine::HumanoidBone defenseBone, engine::HumanoidBone attackBone, Motion motion = Motion::Toward);
    /// A contact report of a defender bone with any object.
    void TouchObject(engine::HumanoidBone defenseBone, engine::GameObject* other, std::vector<glm::vec3> points);
    /// The vibration levels sent to the plug-in so far.
    std::vector<std::string> Vibrations() const;
    /// The outcomes of "attack_resolved" so far.
    std::vector<std::string> Outcomes() const;
    void RunSeconds(float seconds);
    /// Total counted contacts in takeHitList.
    int Counted() const;

    testsupport::FreshContext fresh;
    testsupport::TempDir dir;
    std::unique_ptr<engine::Runtime> rt;
    DesktopBridge* bridge = nullptr;
    RoleControl* control = nullptr;
    Role* defense = nullptr;
    Role* attack = nullptr;
    RoleDefenseControl* defenseControl = nullptr;
    RoleAttackControl* attackControl = nullptr;
    testsupport::SceneFigure defenseFigure;
    testsupport::SceneFigure attackFigure;
    std::vector<nlohmann::json> events;
};

}  // namespace fighttest
