#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/HumanoidBone.h"
#include "engine/anim/RuntimeAnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "fighters/FightHost.h"
#include "fighters/FightState.h"
#include "fighters/RoleControlHooks.h"
#include "fighters/RoleTpye.h"

class ColliderCheck;
class Role;
class RoleAttackControl;
class RoleDefenseControl;

/// The fight coordinator: owns both fighter bodies and their controllers for the life of the play
/// scene, runs the ready phase before every attack, forwards the player's drag to the defender, routes
/// the bodies' balance events and resolves the contacts between them (block, hit, counter).
/// Coordinator half in RoleControl.cpp, contact half in RoleControlContact.cpp.
class RoleControl : public engine::Component, public RoleControlBase {
public:
    // --- set up with the scene ---
    /// Body template of the attacker.
    engine::Template roleAttackObj;
    /// Body template of the defender.
    engine::Template roleDefenseObj;
    /// Template of the attacker's action controller (carries RoleAttackControl and its clip tables).
    engine::Template attackNodeObj;
    /// The game around the fight: delayed calls, vibration, the level index.
    FightHost gameController;
    /// The fight's reports to the screen, subscribed by the game layer: an attack was resolved (by a
    /// decisive contact, "block", "hit" or "counter", or by its end, "end"), and the level is won.
    std::function<void(const char* outcome)> onAttackResolved;
    std::function<void()> onLevelWon;
    /// Animator controllers of the two sides, given to a model that comes without one (the character
    /// models carry none) before its side's controller registers with the animator.
    std::shared_ptr<const engine::RuntimeAnimatorController> defenseAnimatorController;
    std::shared_ptr<const engine::RuntimeAnimatorController> attackAnimatorController;

    // --- built at scene start ---
    engine::Ref<Role> roleDefenseShow;                   ///< the defender body
    engine::Ref<Role> roleAttackShow;                    ///< the attacker body
    engine::Ref<RoleDefenseControl> roleDefenseControl;  ///< the defender's posing component
    engine::Ref<RoleAttackControl> roleAttackControl;    ///< the attacker's action controller

    // --- fight state ---
    bool attackInReady = false;                      ///< the attacker stands at its attack position, ready
    bool defenseInReady = false;                     ///< the defender is on its feet and may be attacked
    std::function<void()> fightBeginCall;            ///< the play screen's callback, run once each attack has begun
    bool inHandleCollider = true;                    ///< contacts are evaluated (false while the player drags)
    bool inDeath = false;                            ///< the counter has landed: no further contact is evaluated
    FightState fightState = FightState::fightReady;  ///< the phase of the current attack
    /// Pairs judged irrelevant, ignored for the rest of the level: defender relay id -> other object ids.
    std::map<int, std::vector<int>> handleList;
    /// Counted contacts since the last decisive one: defender relay id -> (other object id -> count).
    std::map<int, std::map<int, int>> takeHitList;
    /// Counted contacts a counter needs; halved (integer) each time the defender is hit.
    int needPushTime = 15;

    // --- building the fighters ---
    /// Builds the defender body "Defense" at `defensePos` (identity rotation) and attaches its posing.
    void RegShowDefenseRole(int defenseRoleID, glm::vec3 defensePos);
    /// Builds the attacker body "Attack" at `attackPos` facing -z, with the attack `actionType`/`actionID`.
    void RegShowAttackRole(int attackRoleID, glm::vec3 attackPos, int actionType, int actionID);
    /// Both of the above, defender first.
    void ShowRole(int defenseRoleID, glm::vec3 defensePos, int attackRoleID, glm::vec3 attackPos, int actionType,
                  int actionID);

    // --- ready phase and fight ---
    /// Starts the ready phase (help pressed); `fightCall` runs one second into every attack.
    void ToHelpHimFight(std::function<void()> fightCall);
    /// Ready check, one per ready report of the attacker: waits (end of frame) until both sides are
    /// ready, then starts the attack.
    engine::Routine CheckReadyToFight();
    /// The attacker's attack is over ("IdleBegin"): fightEnd, touch closed, defender stood up.
    void RoleAttackFinish();
    /// The defender's win pose is complete: the level is won.
    void LevelFinish();
    /// Runs fightBeginCall (no caller in code; for animation or scene data).
    void ToFightAction();

    // --- touch forwarding (play screen) ---
    /// World positions of the defender's left-hand and left-foot marker bones.
    void GetRoleHandFootPos(glm::vec3& handPos, glm::vec3& footPos);
    /// A finger lands on a limb (5 left foot, 17 left hand): contacts off, attack frozen.
    void BeginMoveBodyBone(engine::HumanoidBone bodyBones, bool fromBegin);
    /// The finger's movement since the previous frame, in screen pixels.
    void MoveRoleBodyBone(glm::vec2 screenPos);
    /// The finger lifts: attack resumes; contacts count again 0.2 s later.
    void EndMoveBodyBone();

    // --- balance routing (bodies' hooks) ---
    void RoleClampToStand(RoleTpye fromRole, bool frontUp) override;
    void RoleLoseBalance(RoleTpye fromRole) override;
    void RoleRegainBalance(RoleTpye fromRole) override;

    // --- contact resolution ---
    /// One contact-stay report of a defender bone relay (called once per physics step per contact).
    void HandleRoleInCollider(ColliderCheck* defenseCheck, const engine::Collision& attackCollider) override;
    /// defenseToAttack: the defender bone is the limb under control; attackToAttack: the attacker bone
    /// strikes in this attack.
    void GetHitState(ColliderCheck* defenseCheck, ColliderCheck* attackCheck, bool& defenseToAttack,
                     bool& attackToAttack);
    /// Displacement of `colliderCheck`'s bone at `contactPos` since `checkRole`'s last pose record.
    glm::vec3 GetMoveToward(glm::vec3 contactPos, Role* checkRole, ColliderCheck* colliderCheck);
    /// Hits every muscle of the defender: unpin 360, force hitForce x 120, at fromPos.
    void DefenseHitHandle(glm::vec3 fromPos, glm::vec3 hitForce);
    /// Hits every muscle of the attacker: unpin 120, force hitForce x 400, at fromPos; `isDeath` first
    /// marks it dying (and loosens it, so this hit fells it).
    void AttackHitHandle(glm::vec3 fromPos, glm::vec3 hitForce, bool isDeath);

    /// Pose records of both bodies, after all updates of the frame (defender, then attacker).
    void LateUpdate() override;

    // --- feedback (read by the game layer; never changes the fight) ---
    /// Runs at a decisive contact, after the outcome is reported: "block", "hit" or "counter", the mean
    /// contact point (world) and the attacker bone's displacement there since the last pose record
    /// (world units, 0 for a still bone). Empty: nobody listens.
    std::function<void(const char* kind, glm::vec3 point, float strength)> onImpact;
    /// How far the best counter pair is toward a counter: its count over needPushTime, 0..1; 0 when no
    /// counter pair has been counted since the last decisive contact.
    float CounterProgress() const;

    // --- the game around the fight ---
    /// The host's delayed call, or one on `caller` when the fight has no host.
    void DelayCall(float seconds, std::function<void()> call, engine::Component* owner, engine::Component& caller);
    /// The host's vibration, if any.
    void PhoneVibration(const std::string& level);
    int GameLevel() const override;

private:
    /// Outcome of a resolved attack for the event log ("block", "hit", "counter", "end").
    void ReportResolved(const char* outcome);
    /// Braces the attacker's ragdoll while it attacks (see Ragdoll::SetBraced).
    void BraceAttacker(bool braced);
    /// The current attack has been counted (by a decisive contact or by its end).
    bool attackCounted_ = false;
    /// Pairs of takeHitList counted as a counter (the controlled limb on a bone that does not strike).
    std::set<std::pair<int, int>> counterPairs_;
};
