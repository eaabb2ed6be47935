/*
 * Builds the attacker's data once from JSON assets and serves it read-only. Load creates the
 * skeleton, then the base moves and controller, then walks the attack tables, where Builder merges
 * each entry with its motion template, resolves the keys and synthesises a clip. Every clip is
 * stored beside a source record at the same index, so the two lists of a table must grow together.
 * Shared wraps Load in a static for callers that want the single instance, and Entries flattens
 * the tables into a list with level codes.
 */
#include "content/attacks/AttackCatalogue.h"

#include <cassert>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "content/attacks/AttackAssets.h"
#include "content/attacks/AttackerController.h"
#include "content/attacks/MotionSynth.h"
#include "engine/anim/StandardHumanoid.h"
#include "engine/core/Log.h"

namespace content {

namespace {

using nlohmann::json;

// Templates are written for the right side; with `mirror` set the Left or Right prefix is swapped
// before the lookup, so "RightHand" gives the left hand. LastBone is returned for an unknown name
// and must be treated as an error by the caller.
engine::HumanoidBone ParseBone(const std::string& name, bool mirror) {
    std::string n = name;
    if (mirror) {
        if (n.rfind("Left", 0) == 0)
            n = "Right" + n.substr(4);
        else if (n.rfind("Right", 0) == 0)
            n = "Left" + n.substr(5);
    }
    for (int b = 0; b < engine::kHumanoidBoneCount; ++b)
        if (engine::HumanoidBoneName(engine::HumanoidBone(b)) == n) return engine::HumanoidBone(b);
    return engine::HumanoidBone::LastBone;
}

engine::Result<ActionReady> ParseReady(const std::string& ready) {
    if (ready == "stand") return ActionReady::ReadyStand;
    if (ready == "dun") return ActionReady::ReadyDun;
    if (ready == "lower") return ActionReady::ReadyLower;
    return engine::Result<ActionReady>::Fail("unknown ready stance " + ready);
}

// The stance pose each ready stance's state plays, where its attacks start and end.
const char* StancePose(ActionReady ready) {
    switch (ready) {
        case ActionReady::ReadyDun:
            return "dun";
        case ActionReady::ReadyLower:
            return "lower";
        default:
            return "guard";
    }
}

// Holds references to the skeleton, stances and motion templates, so it must not outlive the
// locals of Load that own them. JSON access through at() and get() may throw here; Load catches
// it.
struct Builder {
    const engine::Skeleton& skeleton;
    const StanceMap& stances;
    const json& motions;
    float spawn;
    float moveLengthIndex;

    // One entry: the motion template's values, overridden by the entry's own.
    engine::Result<ActionClip> Make(const json& entry, const std::string& name, ActionReady tableReady,
                                    AttackSource& source) const {
        using R = engine::Result<ActionClip>;
        source.motion = entry.at("motion").get<std::string>();
        if (!motions.contains(source.motion)) return R::Fail(name + ": unknown motion " + source.motion);
        const json& m = motions[source.motion];
        // Anything other than "L" counts as the right side.
        source.side = entry.value("side", std::string("R")) == "L" ? 'L' : 'R';
        const bool mirror = source.side == 'L';
        ActionReady ready = tableReady;
        if (entry.contains("ready")) {
            auto r = ParseReady(entry["ready"].get<std::string>());
            if (!r) return R::Fail(name + ": " + r.Error());
            ready = r.Value();
        }
        // The template's own value is read with at() even when the entry overrides it, so each
        // template needs "dist", "length" and "bones". "height" may be missing from both and is
        // then 1.2.
        source.distance = entry.value("dist", m.at("dist").get<float>());
        source.height = entry.value("height", m.value("height", 1.2f));
        const float length = entry.value("length", m.at("length").get<float>());

        ActionClip out;
        out.actionReady = ready;
        // Inverts AttackPositionZ so that the attacker ends up `distance` from the defender. With
        // a spawn distance of 1.5, an index of 0.2 and a distance of 0.9, this gives 0.4, and 1.5
        // - 0.4 - 0.2 is 0.9 again. A distance above 1.3 would make it negative, a step back.
        out.moveFrontLength = spawn - moveLengthIndex - source.distance;
        for (const json& b : entry.value("bones", m.at("bones"))) {
            const engine::HumanoidBone bone = ParseBone(b.get<std::string>(), mirror);
            if (bone == engine::HumanoidBone::LastBone) return R::Fail(name + ": unknown bone " + b.get<std::string>());
            out.attackBones.push_back(bone);
        }
        // The aim uses the same height and distance as the source record, so the strike is solved
        // for the place the attacker really stands at.
        MotionContext context{.stances = &stances,
                              .start = StancePose(ready),
                              .aim = {entry.value("aimX", 0.0f), source.height, source.distance},
                              .mirror = mirror,
                              .closeWithStart = true};
        auto keys = ResolveKeys(m.at("keys"), context);
        if (!keys) return R::Fail(name + ": " + keys.Error());
        auto clip = SynthesiseClip(keys.Value(), name, length, false, skeleton);
        if (!clip) return R::Fail(clip.Error());
        out.clip = clip.Value();
        return out;
    }
};

}  // namespace

engine::Result<std::shared_ptr<const AttackCatalogue>> AttackCatalogue::Load() {
    using R = engine::Result<std::shared_ptr<const AttackCatalogue>>;
    // The constructor is private, which rules out make_shared; a plain new inside this member
    // function can reach it.
    std::shared_ptr<AttackCatalogue> cat(new AttackCatalogue());
    cat->skeleton_ = engine::Skeleton::Create(engine::MakeStandardHumanoid());
    if (!cat->skeleton_) return R::Fail("standard humanoid is not valid");

    // The skeleton must exist before this point, since both the moves and the attack clips are
    // synthesised on it.
    auto moves = LoadAttackerMoves(*cat->skeleton_);
    if (!moves) return R::Fail(moves.Error());
    auto controller = BuildAttackerController(moves.Value());
    if (!controller) return R::Fail(controller.Error());
    cat->controller_ = controller.Value();

    auto motions = ReadAttackJson("motions.json");
    if (!motions) return R::Fail(motions.Error());
    auto doc = ReadAttackJson("catalogue.json");
    if (!doc) return R::Fail(doc.Error());
    // Missing keys and wrong types throw from the JSON library; the handler below turns them into
    // a failed Result, and the half-filled catalogue is dropped.
    try {
        const json& c = doc.Value();
        cat->spawnDistance_ = c.at("spawnDistance").get<float>();
        cat->moveLengthIndex_ = c.at("moveLengthIndex").get<float>();
        const Builder builder{*cat->skeleton_, moves.Value().stances, motions.Value().at("motions"),
                              cat->spawnDistance_, cat->moveLengthIndex_};
        const json& tables = c.at("tables");
        if (tables.size() != kTypeCount) return R::Fail("catalogue.json: expected 11 tables");
        for (int type = 0; type < kTypeCount; ++type) {
            const json& table = tables[size_t(type)];
            // Order in the file is significant because the position is the attack type. Comparing
            // names catches swapped tables that the size check alone would let through.
            if (table.at("table").get<std::string>() != kTableNames[size_t(type)])
                return R::Fail("catalogue.json: table " + std::to_string(type) + " should be " +
                               std::string(kTableNames[size_t(type)]));
            auto ready = ParseReady(table.at("ready").get<std::string>());
            if (!ready) return R::Fail(ready.Error());
            const std::string prefix = table.at("prefix").get<std::string>();
            int index = 0;
            for (const json& entry : table.at("attacks")) {
                AttackSource source{.type = type, .index = index};
                char number[16];
                // Zero-padded to two digits: prefix "Elbow", index 3, motion "hook" and no side
                // give the clip name "Elbow03_hookR".
                std::snprintf(number, sizeof number, "%02d", index);
                const std::string name = prefix + number + "_" + entry.at("motion").get<std::string>() +
                                         entry.value("side", std::string("R"));
                // Make fills in the rest of `source` as well as returning the clip, so the record
                // may be stored only after this call.
                auto clip = builder.Make(entry, name, ready.Value(), source);
                if (!clip) return R::Fail(clip.Error());
                cat->tables_[size_t(type)].push_back(std::move(clip.Value()));
                cat->sources_[size_t(type)].push_back(source);
                ++index;
            }
        }
        const json& tip = c.at("tip");
        // Type -1 keeps the introductory attack apart from table 0. It goes through the same
        // builder, but takes its name directly from the file and falls back to the standing
        // stance.
        cat->tipSource_ = AttackSource{.type = -1, .index = 0};
        auto ready = ParseReady(tip.value("ready", std::string("stand")));
        if (!ready) return R::Fail(ready.Error());
        auto clip = builder.Make(tip, tip.at("name").get<std::string>(), ready.Value(), cat->tipSource_);
        if (!clip) return R::Fail(clip.Error());
        cat->tip_ = std::move(clip.Value());
    } catch (const json::exception& e) {
        return R::Fail(std::string("attack catalogue: ") + e.what());
    }
    return std::shared_ptr<const AttackCatalogue>(std::move(cat));
}

std::shared_ptr<const AttackCatalogue> AttackCatalogue::Shared() {
    // The lambda runs on the first call only. A failure is kept too: later calls return the same
    // null without loading or logging again, so callers must check for it.
    static const std::shared_ptr<const AttackCatalogue> shared = [] {
        auto loaded = Load();
        if (!loaded) {
            engine::Log("attack catalogue: " + loaded.Error());
            return std::shared_ptr<const AttackCatalogue>();
        }
        return loaded.Value();
    }();
    return shared;
}

// The range is checked by assert, which disappears when NDEBUG is defined, so callers must pass a
// valid type themselves.
const std::vector<ActionClip>& AttackCatalogue::Table(int type) const {
    assert(type >= 0 && type < kTypeCount);
    return tables_[size_t(type)];
}

const std::vector<AttackSource>& AttackCatalogue::Sources(int type) const {
    assert(type >= 0 && type < kTypeCount);
    return sources_[size_t(type)];
}

std::vector<AttackCatalogue::Entry> AttackCatalogue::Entries(int type) const {
    auto name = [](const ActionClip& a) { return a.clip ? a.clip->name : std::string("?"); };
    std::vector<Entry> out;
    // The introductory attack comes first under its own code, -1000. A type that is neither a
    // table, -1 nor kAllTypes gives an empty list.
    if (type == kAllTypes || type == -1) out.push_back({-1, 0, name(tip_), -1000});
    for (int t = 0; t < kTypeCount; ++t) {
        if (type != kAllTypes && type != t) continue;
        for (size_t i = 0; i < tables_[static_cast<size_t>(t)].size(); ++i) {
            const int index = static_cast<int>(i);
            // The code packs table and place: table 3, index 4 gives 3040. The last digit stays 0
            // for the scenery, and an index of 100 or more would run into the next table's codes.
            out.push_back({t, index, name(tables_[static_cast<size_t>(t)][i]), t * 1000 + index * 10});
        }
    }
    return out;
}

int AttackCatalogue::Count() const {
    int n = 0;
    for (const auto& t : tables_) n += static_cast<int>(t.size());
    return n;
}

}  // namespace content
