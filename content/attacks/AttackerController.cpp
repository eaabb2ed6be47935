#include "content/attacks/AttackerController.h"

#include <nlohmann/json.hpp>

#include "content/attacks/AttackAssets.h"

namespace content {

namespace {

using engine::AnimatorConditionDef;
using engine::AnimatorTransitionDef;
using engine::ConditionMode;

constexpr int kShowCount = 10;

// Cross-fade lengths, seconds: short for turns so the code-driven rotation lines up with the clip.
constexpr float kTurnFade = 0.12f;
constexpr float kFade = 0.2f;

AnimatorConditionDef If(const char* p) { return {.mode = ConditionMode::If, .parameter = p}; }
AnimatorConditionDef IfNot(const char* p) { return {.mode = ConditionMode::IfNot, .parameter = p}; }

AnimatorTransitionDef Go(std::string from, std::string to, std::vector<AnimatorConditionDef> conditions, float duration,
                         float exitTime = -1.0f) {
    return {.from = std::move(from),
            .to = std::move(to),
            .conditions = std::move(conditions),
            .hasExitTime = exitTime >= 0.0f,
            .exitTime = exitTime >= 0.0f ? exitTime : 1.0f,
            .duration = duration};
}

}  // namespace

engine::Result<AttackerMoves> LoadAttackerMoves(const engine::Skeleton& skeleton) {
    using R = engine::Result<AttackerMoves>;
    auto doc = ReadAttackJson("moves.json");
    if (!doc) return R::Fail(doc.Error());
    try {
        auto stances = ParseStances(doc.Value().at("stances"));
        if (!stances) return R::Fail("moves.json: " + stances.Error());
        AttackerMoves moves{.stances = std::move(stances.Value()), .clips = {}};
        for (const nlohmann::json& c : doc.Value().at("clips")) {
            const std::string name = c.at("name").get<std::string>();
            MotionContext context{.stances = &moves.stances, .start = c.value("from", std::string("idle"))};
            auto keys = ResolveKeys(c.at("keys"), context);
            if (!keys) return R::Fail("moves.json " + name + ": " + keys.Error());
            auto clip =
                SynthesiseClip(keys.Value(), name, c.at("length").get<float>(), c.value("loop", false), skeleton);
            if (!clip) return R::Fail("moves.json: " + clip.Error());
            moves.clips.push_back(clip.Value());
        }
        return moves;
    } catch (const nlohmann::json::exception& e) {
        return R::Fail(std::string("moves.json: ") + e.what());
    }
}

engine::Result<std::shared_ptr<const engine::AnimatorController>> BuildAttackerController(const AttackerMoves& moves) {
    using R = engine::Result<std::shared_ptr<const engine::AnimatorController>>;
    engine::AnimatorControllerDef def{.name = "attacker", .clips = moves.clips, .parameters = {}, .layers = {}};
    using T = engine::AnimatorParameterType;
    def.parameters.push_back({.name = "Show", .type = T::Int, .defaultInt = -1});
    def.parameters.push_back({.name = "Walk", .type = T::Bool});
    for (const char* trigger : {"TrunLeft90", "TrunRight90", "Trun180", "AttackIdle", "AttackIdleDun",
                                "AttackIdleLower", "Attack", "AttackWalk", "AttackWalkBack"})
        def.parameters.push_back({.name = trigger, .type = T::Trigger});

    engine::AnimatorLayerDef layer{.name = "Base", .states = {}, .transitions = {}, .defaultState = "Idle"};
    // Every state is named and tagged after its clip, except the show states ("Show3" plays and is tagged "3").
    for (const auto& clip : moves.clips) {
        const bool show = clip->name.size() == 1 && clip->name[0] >= '0' && clip->name[0] <= '9';
        layer.states.push_back(
            {.name = show ? "Show" + clip->name : clip->name, .tag = clip->name, .clip = clip->name});
    }
    auto& t = layer.transitions;
    const char* kReady[] = {"AttackIdle", "AttackIdleDun", "AttackIdleLower"};
    // Idle: requests act at once.
    t.push_back(Go("Idle", "TrunLeft", {If("TrunLeft90")}, kTurnFade));
    t.push_back(Go("Idle", "TrunRight", {If("TrunRight90")}, kTurnFade));
    // From idle a ready stance is reached through its raise: a cross-fade from hanging arms to the guard
    // swings the fists forward through the defender's guard, and a ready attacker's contacts count.
    for (const char* ready : kReady) {
        const std::string raise = std::string(ready) + "Raise";
        t.push_back(Go("Idle", raise, {If(ready)}, kFade));
        t.push_back(Go(raise, ready, {}, kFade, 0.9f));
    }
    t.push_back(Go("Idle", "AttackWalk", {If("AttackWalk")}, kFade));
    t.push_back(Go("Idle", "AttackWalkBack", {If("AttackWalkBack")}, kFade));
    for (int i = 0; i < kShowCount; ++i)
        t.push_back(Go("Idle", "Show" + std::to_string(i),
                       {{.mode = ConditionMode::Equals, .parameter = "Show", .threshold = float(i)}}, kFade));
    t.push_back(Go("Idle", "Walk", {If("Walk")}, kFade));
    // Walk: a pacing walk covers one whole cycle (the root's 1.15 units) before it turns or stops.
    t.push_back(Go("Walk", "TrunBack", {If("Trun180")}, kTurnFade, 1.0f));
    t.push_back(Go("Walk", "TrunLeft", {If("TrunLeft90")}, kTurnFade, 1.0f));
    t.push_back(Go("Walk", "TrunRight", {If("TrunRight90")}, kTurnFade, 1.0f));
    t.push_back(Go("Walk", "Idle", {IfNot("Walk")}, kFade, 1.0f));
    // After a turn: walk on while "Walk" holds, else idle.
    for (const char* turn : {"TrunLeft", "TrunRight", "TrunBack"}) {
        t.push_back(Go(turn, "Walk", {If("Walk")}, kTurnFade, 0.9f));
        t.push_back(Go(turn, "Idle", {IfNot("Walk")}, kFade, 0.9f));
    }
    for (int i = 0; i < kShowCount; ++i) t.push_back(Go("Show" + std::to_string(i), "Idle", {}, kFade, 0.95f));
    // The approach walks run until the attacker stands ready at its attack position.
    for (const char* walk : {"AttackWalk", "AttackWalkBack"})
        for (const char* ready : kReady) t.push_back(Go(walk, ready, {If(ready)}, kFade));
    // Hold the ready stance a moment, then attack; after the attack recover and idle.
    for (const char* ready : kReady) t.push_back(Go(ready, "Attack", {If("Attack")}, kFade, 0.75f));
    t.push_back(Go("Attack", "IdleBegin", {}, kFade, 1.0f));
    t.push_back(Go("IdleBegin", "Idle", {}, kFade, 1.0f));
    def.layers.push_back(std::move(layer));

    std::string error;
    auto controller = engine::AnimatorController::Create(std::move(def), &error);
    if (!controller) return R::Fail("attacker controller: " + error);
    return controller;
}

}  // namespace content
