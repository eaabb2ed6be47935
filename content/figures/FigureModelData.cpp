/*
 * Turns the models file into lists of attacker and defender definitions. FigureModels reads the
 * text once and passes it to ParseFigureModels, which goes through each list, each model and each
 * field. The readers share one convention: false means a value is present but wrong, with the
 * reason in problem, while an absent optional value counts as success. The first failure stops the
 * whole parse, so callers get a complete set or none of it.
 */
#include "content/figures/FigureModelData.h"

#include <nlohmann/json.hpp>

#include "content/AssetPath.h"
#include "engine/assets/AssetFS.h"
#include "engine/core/Log.h"

namespace content {

namespace {

using nlohmann::json;

// An absent key leaves out as it was, which is how the defaults survive.
bool ReadColour(const json& j, const char* key, glm::vec3& out, std::string& problem) {
    if (!j.contains(key)) return true;
    const json& v = j[key];
    // The size is tested before the elements, because indexing a const array past its end is
    // undefined. Whole numbers pass as well as fractions.
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
        problem = std::string("colour \"") + key + "\" is not three numbers";
        return false;
    }
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
}

template <class T>
bool ReadValue(const json& j, const char* key, T& out, std::string& problem) {
    // Must come before the lookup: operator[] on a const object requires the key to exist.
    if (!j.contains(key)) return true;
    try {
        // get throws on a mismatch, such as a string where a float is wanted, and out is then left
        // unassigned.
        out = j[key].get<T>();
    } catch (const json::exception&) {
        problem = std::string("field \"") + key + "\" has the wrong type";
        return false;
    }
    return true;
}

bool ReadModel(const json& j, FigureModelDef& m, std::string& problem) {
    // The name is the one required field, and it is read first so that later messages can quote
    // it.
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        problem = "a model without a name";
        return false;
    }
    m.name = j["name"].get<std::string>();
    bool ok = true;
    if (j.contains("proportions")) {
        const json& p = j["proportions"];
        engine::HumanoidProportions& b = m.proportions.body;
        // The chain stops at the first bad field, so problem describes that one. Fields before it
        // are already written, but ReadList drops the half-filled model.
        ok &= ReadValue(p, "upperLeg", b.upperLeg, problem) && ReadValue(p, "lowerLeg", b.lowerLeg, problem) &&
              ReadValue(p, "ankleHeight", b.ankleHeight, problem) &&
              ReadValue(p, "footLength", b.footLength, problem) &&
              ReadValue(p, "hipHalfWidth", b.hipHalfWidth, problem) && ReadValue(p, "spine", b.spine, problem) &&
              ReadValue(p, "chest", b.chest, problem) && ReadValue(p, "chestToNeck", b.chestToNeck, problem) &&
              ReadValue(p, "neck", b.neck, problem) && ReadValue(p, "shoulderHeight", b.shoulderHeight, problem) &&
              ReadValue(p, "shoulderOffset", b.shoulderOffset, problem) &&
              ReadValue(p, "clavicle", b.clavicle, problem) && ReadValue(p, "upperArm", b.upperArm, problem) &&
              ReadValue(p, "lowerArm", b.lowerArm, problem) && ReadValue(p, "thumb", b.thumb, problem) &&
              ReadValue(p, "hand", m.proportions.hand, problem);
    }
    // Skipped after a bad proportion, so that the first reason is not overwritten.
    if (ok && j.contains("look")) {
        const json& l = j["look"];
        FigureLook& k = m.look;
        ok &= ReadColour(l, "skin", k.skin, problem) && ReadColour(l, "shirt", k.shirt, problem) &&
              ReadColour(l, "trousers", k.trousers, problem) && ReadColour(l, "shoes", k.shoes, problem) &&
              ReadColour(l, "gloves", k.gloves, problem) && ReadColour(l, "hair", k.hair, problem) &&
              ReadColour(l, "hat", k.hat, problem) && ReadColour(l, "belt", k.belt, problem) &&
              ReadValue(l, "sleeves", k.sleeves, problem) && ReadValue(l, "legs", k.legs, problem) &&
              ReadValue(l, "glovesKind", k.glovesKind, problem) && ReadValue(l, "hairStyle", k.hairStyle, problem) &&
              ReadValue(l, "hatKind", k.hatKind, problem) && ReadValue(l, "hasBelt", k.hasBelt, problem) &&
              ReadValue(l, "girth", k.girth, problem) && ReadValue(l, "headSize", k.headSize, problem);
    }
    // Gives, for example: model "A": field "girth" has the wrong type.
    if (!ok) problem = "model \"" + m.name + "\": " + problem;
    return ok;
}

// The key must be there, though its list may be empty.
bool ReadList(const json& root, const char* key, std::vector<FigureModelDef>& out, std::string& problem) {
    if (!root.contains(key) || !root[key].is_array()) {
        problem = std::string("no \"") + key + "\" list";
        return false;
    }
    for (const json& entry : root[key]) {
        FigureModelDef m;
        // Models read earlier stay in out, but ParseFigureModels does not return the set after a
        // failure.
        if (!ReadModel(entry, m, problem)) return false;
        out.push_back(std::move(m));
    }
    return true;
}

}  // namespace

std::optional<FigureModelSet> ParseFigureModels(const std::string& text, std::string* error) {
    // The false turns exceptions off: bad syntax yields a discarded value, which the first test
    // below catches.
    const json root = json::parse(text, nullptr, false);
    std::string problem;
    FigureModelSet set;
    if (root.is_discarded() || !root.is_object()) {
        problem = "not a JSON object";
    } else if (ReadList(root, "attackers", set.attackers, problem) &&
               ReadList(root, "defenders", set.defenders, problem)) {
        // Reached when both lists were read; defenders are not looked at if attackers failed.
        return set;
    }
    if (error) *error = problem;
    return std::nullopt;
}

const FigureModelSet& FigureModels() {
    // The lambda runs on the first call and its result is kept even when it is empty, so a file
    // repaired later is not picked up until the program restarts.
    static const FigureModelSet set = [] {
        const std::string path = AssetPath("figures/models.json");
        auto text = engine::assets::ReadFile(path);
        // Starts with the read error, if there is one; otherwise the parser fills it in. The
        // single log line below thus serves both kinds of failure.
        std::string error = text ? std::string() : text.Error();
        std::optional<FigureModelSet> parsed = text ? ParseFigureModels(text.Value(), &error) : std::nullopt;
        if (!parsed) {
            engine::Log("figure models \"" + path + "\": " + error);
            return FigureModelSet{};
        }
        return *parsed;
    }();
    return set;
}

}  // namespace content
