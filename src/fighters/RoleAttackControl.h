#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/AnimatorOverrideController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "fighters/ActionClip.h"
#include "fighters/FightSpeed.h"

namespace engine {
class Animator;
class AnimatorComponent;
class Transform;
}  // namespace engine
class RoleControl;

/// Values of RoleAttackControl::roleStateID: a pacing loop's base (right 0, left 10) plus its step, which
/// counts down as the loop runs: chosen (5) -> turn 90 out (4) -> walk out (3) -> turn 180 (2) -> walk back (1)
/// -> turn 90, facing the defender again -> idle. The field stays an int: the relay tests the step with
/// `% kLoopSpan` and rebuilds a value from the loop's base with `/ kLoopSpan * kLoopSpan`.
namespace RolePace {
inline constexpr int kNone = 0;       ///< no pacing loop
inline constexpr int kLoopSpan = 10;  ///< a loop's base is a multiple of this
inline constexpr int kRightLoop = 0;  ///< base of the loop that turns right first
inline constexpr int kLeftLoop = 10;  ///< base of the loop that turns left first
// The step within a loop (roleStateID % kLoopSpan).
inline constexpr int kChosen = 5;    ///< the loop was picked; its first turn is requested
inline constexpr int kTurnOut = 4;   ///< the first 90 degree turn was entered; walk out next
inline constexpr int kWalkOut = 3;   ///< walking out; the 180 degree turn next
inline constexpr int kTurnBack = 2;  ///< the 180 degree turn was entered; walk back next
inline constexpr int kWalkBack = 1;  ///< walking back; the last 90 degree turn next, then idle
// The values, one per loop and step.
inline constexpr int kRightChosen = kRightLoop + kChosen;
inline constexpr int kRightTurnOut = kRightLoop + kTurnOut;
inline constexpr int kRightWalkOut = kRightLoop + kWalkOut;
inline constexpr int kRightTurnBack = kRightLoop + kTurnBack;
inline constexpr int kRightWalkBack = kRightLoop + kWalkBack;
inline constexpr int kLeftChosen = kLeftLoop + kChosen;
inline constexpr int kLeftTurnOut = kLeftLoop + kTurnOut;
inline constexpr int kLeftWalkOut = kLeftLoop + kWalkOut;
inline constexpr int kLeftTurnBack = kLeftLoop + kTurnBack;
inline constexpr int kLeftWalkBack = kLeftLoop + kWalkBack;
static_assert(kRightChosen == 5 && kRightWalkBack == 1 && kLeftChosen == 15 && kLeftWalkBack == 11);
}  // namespace RolePace

/// The attacker's action controller. It plays the level's attack through an override of the attacker's
/// animator controller and sequences everything the attacker does: idling, show moves, pacing loops,
/// the approach to the attack position, the ready stance and the attack. Every state the animator enters
/// decides the next action (its state relay is AttackActionControl). The attacker's clips play in place:
/// this component moves and turns the model root state by state, sets the attack's playback speed per
/// fight phase and keeps the attacker's balance flags.
/// Actions in RoleAttackControl.cpp, root motion, speed and balance in RoleAttackControlMotion.cpp.
class RoleAttackControl : public engine::Component {
public:
    /// Clip length in seconds by state tag, in the controller's clip order (the order tags are looked up in).
    using ActionTimeList = std::vector<std::pair<std::string, float>>;

    // --- references (set by RegRoleAnimator) ---
    /// The attacker's model root (the animator's object), moved by the root motion. Not owned.
    engine::Ref<engine::Transform> roleShowTrans;
    /// The attacker's animator. Not owned.
    engine::Ref<engine::AnimatorComponent> roleAnimator;
    /// The fight coordinator (it owns the attacker and outlives this component). Not owned.
    engine::Ref<RoleControl> roleControl;

    // --- template data ---
    /// Extra approach distance (world units) added to every attack's moveFrontLength.
    float moveLengthIndex = 0.0f;
    /// The clip tables, indexed by attack type 0..10, then by action ID.
    std::vector<ActionClip> animationElbowClip;
    std::vector<ActionClip> animationHandDownClip;
    std::vector<ActionClip> animationHandDunClip;
    std::vector<ActionClip> animationHandMidClip;
    std::vector<ActionClip> animationHandTopClip;
    std::vector<ActionClip> animationHandClip;
    std::vector<ActionClip> animationLegDownClip;
    std::vector<ActionClip> animationLegDunClip;
    std::vector<ActionClip> animationLegJumpClip;
    std::vector<ActionClip> animationLegMidClip;
    std::vector<ActionClip> animationLegTopClip;

    /// The override of the attacker's controller that plays showClip as "Attack" (made by RegRoleAnimator).
    std::shared_ptr<engine::AnimatorOverrideController> animatorOverrideController;
    /// The attack of this level.
    ActionClip showClip;
    /// The attack used for attack types outside 0..10 (the introductory level).
    ActionClip tipClip;
    /// Stop flag of the running mid-fight timer; null when no timer runs. Setting it ends that timer.
    std::shared_ptr<bool> actionCheck;
    /// Position in the pacing loop: RolePace (0 none; 5..1 the right loop, 15..11 the left loop).
    int roleStateID = RolePace::kNone;

    // --- motion state ---
    glm::vec3 BeginNextStatePos{0.0f};  ///< root position when the current state's targets were computed
    glm::vec3 EndNextStatePos{0.0f};    ///< root position the current state ends at (the ideal path)
    glm::quat BeginNexeStateRotate{1.0f, 0.0f, 0.0f, 0.0f};  ///< root rotation at the state's start
    glm::quat EndNexeStateRotate{1.0f, 0.0f, 0.0f, 0.0f};    ///< root rotation the state ends at
    float StateTimeLag = 0.0f;                               ///< seconds: length of the last state transition
    float BeginNextStateTime = 0.0f;                         ///< game time the last state was entered
    float CurrentStateTime = 0.0f;                           ///< game time the last state was left
    std::string CurrentStateTag;                             ///< tag of the state the root motion follows
    std::string NextStateTag;                                ///< tag of the state most recently entered
    bool ReCalRotatePos = true;                          ///< compute the motion targets when the next state is entered
    ActionTimeList actionTakeTime;                       ///< clip length by tag ("Attack" for the level's attack)
    glm::vec3 roleAttackPos{0.0f};                       ///< where the attacker attacks from
    glm::quat roleAttackRotate{1.0f, 0.0f, 0.0f, 0.0f};  ///< the attacker's facing when it attacks
    /// Set by the coordinator's ready phase; invoked each time the attacker stands ready to attack.
    std::function<void()> ReadyFinishCallBack;
    bool inBalance = true;      ///< the attacker is on its feet
    bool inDeath = false;       ///< the attacker has been dealt the finishing blow
    bool fightInSpeak = false;  ///< the show move at the attack position has been made
    glm::vec3 startPos{0.0f};   ///< root position at the first frame
    bool inFirstTime = true;    ///< the first idle decision has not been taken yet

    // --- actions ---
    /// Wires the attacker: picks the level's attack, overrides the controller's "Attack" clip with it,
    /// relays the animator's states here and records every clip's length. Called once, right after the
    /// attacker body is built. Does nothing more when clipID is outside its table (a data error).
    void RegRoleAnimator(engine::AnimatorComponent* animator, RoleControl* control, int clipType, int clipID);
    /// showClip = entry clipIndex of the table of clipType (tipClip for a type outside 0..10). False
    /// (showClip unchanged) when clipIndex is outside the table.
    bool GetAnimatorClip(int clipType, int clipIndex);
    /// The first key of actionTakeTime that is the state's tag; "" when none is.
    std::string GetActionTag(const engine::AnimatorStateInfo& stateInfo) const;
    /// A state has been entered (relayed).
    void actionBeginCall(const engine::AnimatorStateInfo& stateInfo);
    /// One frame of a state (relayed): moves the root along the state's path.
    void actionUpdateCall(const engine::AnimatorStateInfo& stateInfo);
    /// A state has been left (relayed).
    void actionFinishCall(const engine::AnimatorStateInfo& stateInfo);
    /// What to do when a state with the tag `actionTag` has been entered.
    void SetNextAction(std::string_view actionTag);
    /// Sets the animator parameters that request the action `actionTag` ("" a random show move).
    void ShowRoleAction(std::string_view actionTag);
    /// The idle decision: the approach once the ready phase has begun, else a show move, a pacing loop
    /// or a short wait.
    void ToDoAction();
    /// Starts a pacing loop to the right or the left.
    void ChangeRoleToWalk();
    /// Takes showClip's ready stance (which then attacks). Called by the coordinator's ready check.
    void ToFight();
    /// Requests idling (the defender is not ready).
    void RoleWaitRight();
    /// Sets ReadyFinishCallBack.
    void ToReadyFightCal(std::function<void()> readyFinishCall);
    /// Invokes ReadyFinishCallBack (for animation or scene data; the code does not call it).
    void MoveToFightPos();

    // --- motion and fight speed ---
    /// Computes the start and end root poses of the state tagged `actionTag`.
    void CalActionPosAndRotate(std::string_view actionTag);
    /// Sets the animator's playback speed for a fight phase (and starts or stops the mid-fight timer).
    void SetFightSpeed(FightSpeed fightSpeed);
    /// The approach to the attack position; ends by invoking ReadyFinishCallBack or requesting a show move.
    engine::Routine CheckRoleToAttack();
    /// The mid-fight timer: 12 s after the attack began, hurries the attack (unless `stop` was set).
    engine::Routine CheckFightMidEnd(std::shared_ptr<bool> stop);

    // --- balance ---
    /// The attacker fell: the next state recomputes its path from wherever the root is; normal speed.
    void RoleLostBalance();
    /// The attacker is back on its feet.
    void RoleRegainBalance();
    /// The finishing blow landed: a running approach that finds the attacker off balance ends.
    void SetRoleToDeath();
    /// The attacker stood up (front or back): nothing to do.
    void RoleClampToStand(bool isFront);

    /// Initial poses, before the first frame: start, attack position and facing from the root.
    void Start() override;

private:
    /// The clip length for `tag` in actionTakeTime, or -1 when the tag is not a key.
    float ActionTime(std::string_view tag) const;
    /// Length in seconds of the level's attack clip.
    float ShowClipLength() const;
    /// Runs `call` after `seconds` on the hub (it survives this component; the call checks it is alive).
    void DelayOnHub(float seconds, std::function<void()> call);
    /// The animator, or null before RegRoleAnimator.
    engine::Animator* Anim() const;
};
