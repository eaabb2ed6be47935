/*
 * Builds the animator controller that the animation tests run, together with an observer for its
 * state callbacks. FighterDef fills a plain definition of clips, parameters, states and
 * transitions; FighterController passes it to AnimatorController::Create and turns a rejected
 * definition into a test failure. Recorder writes behaviour callbacks down as strings, so a test
 * can compare their exact order. States, transitions and conditions refer to clips, parameters and
 * other states by name, so a rename has to be made at both ends.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AnimTestUtil.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"

namespace engine::test {

// A small fighter-like controller:
//   Idle <-> Walk on bool "Walk"; any state -> Turn (tag "TrunLeft") on trigger "Turn";
//   Turn -> Walk / Idle at its end by "Walk"; Idle -> Attack on trigger "Attack" (instant);
//   Attack -> IdleBegin at 0.9; IdleBegin -> Idle at its end; Idle -> Show while int "Show" > -1.
inline AnimatorControllerDef FighterDef() {
    using P = AnimatorParameterType;
    using M = ConditionMode;
    AnimatorControllerDef def;
    def.name = "fighter";
    def.clips = {TurnClip("IdleClip", 1.0f, true, HumanoidBone::Spine, 0, 10),
                 TurnClip("WalkClip", 1.0f, true, HumanoidBone::Spine, 0, 40),
                 TurnClip("TurnClip", 0.5f, false, HumanoidBone::Chest, 0, 90),
                 TurnClip("Attack", 1.0f, false, HumanoidBone::Head, 0, 60),
                 TurnClip("ShowClip", 2.0f, false, HumanoidBone::Neck, 0, 30)};
    // Show starts at -1 because the Idle -> Show condition asks for a value greater than -1: the
    // default keeps it false, and 0 is the first integer that lets it through.
    def.parameters = {{.name = "Walk", .type = P::Bool},
                      {.name = "Show", .type = P::Int, .defaultInt = -1},
                      {.name = "Turn", .type = P::Trigger},
                      {.name = "Attack", .type = P::Trigger},
                      {.name = "Pace", .type = P::Float, .defaultFloat = 1.0f}};
    AnimatorLayerDef base{.name = "Base"};
    // IdleBegin plays the same clip as Idle at half speed, so the two are told apart by state name
    // or tag, not by clip.
    base.states = {{.name = "Idle", .tag = "Idle", .clip = "IdleClip"},
                   {.name = "Walk", .tag = "Walk", .clip = "WalkClip", .speedParameter = "Pace"},
                   {.name = "Turn", .tag = "TrunLeft", .clip = "TurnClip"},
                   {.name = "Attack", .tag = "Attack", .clip = "Attack"},
                   {.name = "IdleBegin", .tag = "IdleBegin", .clip = "IdleClip", .speed = 0.5f},
                   {.name = "Show", .tag = "", .clip = "ShowClip"}};
    base.defaultState = "Idle";
    // The non-zero durations are whole multiples of kDt: 0.125 is four steps of 1/32 and 0.0625 is
    // two.
    base.transitions = {
        {.from = "Idle", .to = "Walk", .conditions = {{M::If, "Walk"}}, .duration = 0.125f},
        {.from = "Walk", .to = "Idle", .conditions = {{M::IfNot, "Walk"}}, .duration = 0.125f},
        {.from = std::string(kAnyState), .to = "Turn", .conditions = {{M::If, "Turn"}}, .duration = 0.125f},
        {.from = "Turn",
         .to = "Walk",
         .conditions = {{M::If, "Walk"}},
         .hasExitTime = true,
         .exitTime = 1.0f,
         .duration = 0.0625f},
        {.from = "Turn",
         .to = "Idle",
         .conditions = {{M::IfNot, "Walk"}},
         .hasExitTime = true,
         .exitTime = 1.0f,
         .duration = 0.0625f},
        {.from = "Idle", .to = "Attack", .conditions = {{M::If, "Attack"}}, .duration = 0.0f},
        {.from = "Attack", .to = "IdleBegin", .hasExitTime = true, .exitTime = 0.9f, .duration = 0.0625f},
        {.from = "IdleBegin", .to = "Idle", .hasExitTime = true, .exitTime = 1.0f, .duration = 0.0625f},
        {.from = "Idle", .to = "Show", .conditions = {{M::Greater, "Show", -1.0f}}, .duration = 0.0625f},
        {.from = "Show", .to = "Idle", .hasExitTime = true, .exitTime = 0.95f, .duration = 0.0625f},
    };
    def.layers.push_back(std::move(base));
    return def;
}

inline std::shared_ptr<const AnimatorController> FighterController() {
    std::string error;
    auto c = AnimatorController::Create(FighterDef(), &error);
    // ADD_FAILURE records the error but does not end the test, so a null pointer still reaches the
    // caller.
    if (!c) ADD_FAILURE() << error;
    return c;
}

// Frame step used by the tests: a power of two, so time sums are exact.
inline constexpr float kDt = 1.0f / 32.0f;

// Records every behaviour call as "enter:Name", "update:Name", "exit:Name".
class Recorder : public StateBehaviour {
public:
    std::vector<std::string> events;
    // Runs parallel to events until Take is called; Take empties events alone, so after that the
    // indexes no longer match.
    std::vector<AnimatorStateInfo> infos;

    void OnStateEnter(Animator&, const AnimatorStateInfo& s, int) override { Add("enter:", s); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& s, int) override { Add("update:", s); }
    void OnStateExit(Animator&, const AnimatorStateInfo& s, int) override { Add("exit:", s); }

    // The events recorded since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        // The swap hands over the stored strings and leaves events empty for the next stretch of
        // frames.
        out.swap(events);
        return out;
    }

private:
    void Add(const char* what, const AnimatorStateInfo& s) {
        events.push_back(what + std::string(s.name));
        infos.push_back(s);
    }
};

}  // namespace engine::test
