/*
 * Builds the defender's animator controller as a hub around the guard state: the integer parameter
 * moves guard to a dance, a finished dance moves to victory, and zero brings either back to guard.
 * DefenderController loads the clips from the asset file, hands them to BuildDefenderController
 * and keeps the result in a function-local static. State names double as clip names, so both the
 * clip file and the transitions depend on the same strings.
 */
#include "content/animators/DefenderController.h"

#include "content/AssetPath.h"
#include "engine/anim/AnimatorControllerDef.h"

namespace content {

std::string WinDanceStateName(int dance) { return "WinDance" + std::to_string(dance); }

std::shared_ptr<const engine::AnimatorController> BuildDefenderController(const ClipList& clips, std::string* error) {
    using engine::ConditionMode;
    engine::AnimatorLayerDef layer{.name = "Base", .defaultState = std::string(kGuardState), .ikPass = true};
    layer.states.push_back({.name = std::string(kGuardState), .tag = "Guard", .clip = "Guard"});
    layer.states.push_back({.name = std::string(kVictoryState), .tag = "Win", .clip = "Victory"});
    const std::string parameter(kWinDanceParameter);
    // Dances count from 1 because 0 is the parameter's resting value; starting at 0 would make the
    // guard leave for a dance at once.
    for (int dance = 1; dance <= kWinDanceCount; ++dance) {
        const std::string name = WinDanceStateName(dance);
        layer.states.push_back({.name = name, .tag = std::string(kWinDanceTag), .clip = name});
        // The dance starts from the guard once the stance release has run (the game sets the parameter then).
        layer.transitions.push_back({.from = std::string(kGuardState),
                                     .to = name,
                                     .conditions = {{ConditionMode::Equals, parameter, static_cast<float>(dance)}},
                                     .duration = 0.3f});
        // Played once, then held in the victory pose so it never restarts while the parameter stays set.
        layer.transitions.push_back(
            {.from = name, .to = std::string(kVictoryState), .hasExitTime = true, .exitTime = 1.0f, .duration = 0.4f});
        // Clearing the parameter in mid-dance returns to the guard without passing through
        // victory.
        layer.transitions.push_back({.from = name,
                                     .to = std::string(kGuardState),
                                     .conditions = {{ConditionMode::Equals, parameter, 0.0f}},
                                     .duration = 0.3f});
    }
    // Victory has no other way out, so changing from dance 3 to dance 5 there needs a 0 in
    // between.
    layer.transitions.push_back({.from = std::string(kVictoryState),
                                 .to = std::string(kGuardState),
                                 .conditions = {{ConditionMode::Equals, parameter, 0.0f}},
                                 .duration = 0.3f});

    engine::AnimatorControllerDef def{
        .name = "Defender",
        .clips = clips,
        .parameters = {{.name = parameter, .type = engine::AnimatorParameterType::Int, .defaultInt = 0}},
        .layers = {std::move(layer)}};
    return engine::AnimatorController::Create(std::move(def), error);
}

std::shared_ptr<const engine::AnimatorController> DefenderController(std::string* error) {
    static std::shared_ptr<const engine::AnimatorController> cached;
    // Only a successful build is kept: after a failure the static stays null and the next call
    // reads the file again.
    if (cached) return cached;
    auto clips = LoadPoseClips(AssetPath(kDefenderClipsFile));
    if (!clips) {
        if (error) *error = clips.Error();
        return nullptr;
    }
    cached = BuildDefenderController(clips.Value(), error);
    return cached;
}

}  // namespace content
