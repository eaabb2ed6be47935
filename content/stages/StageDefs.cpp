/*
 * Turns the sceneries document into plain StageDef values that the scene builders can walk without
 * touching JSON. LoadStageDefs reads the file and hands its text to ParseStageDefs, which checks
 * each stage, then its shapes, then its onlookers. The first bad entry fails the whole document,
 * so a caller gets either a complete list or an error text, not a partial list.
 */
#include "content/stages/StageDefs.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetFS.h"

namespace content {
namespace {

using nlohmann::json;

// Exactly three numbers or nothing: [1, 2] and [1, 2, "3"] are both refused. Checking before the
// conversion matters because get<float>() throws on a non-numeric value.
std::optional<glm::vec3> Vec3(const json& v) {
    if (!v.is_array() || v.size() != 3) return std::nullopt;
    for (const json& c : v)
        if (!c.is_number()) return std::nullopt;
    return glm::vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

// Reads an optional vector member into `out`; false when it is present but malformed.
bool ReadVec3(const json& object, const char* key, glm::vec3& out) {
    // An absent key is a success that leaves `out` alone, so the default member values in
    // StageDefs.h stay in force.
    if (!object.contains(key)) return true;
    auto v = Vec3(object[key]);
    if (!v) return false;
    out = *v;
    return true;
}

// Names are matched case-sensitively; an unknown one gives nothing, which the parser turns into a
// failure.
std::optional<engine::ShapeKind> Kind(const std::string& name) {
    if (name == "box") return engine::ShapeKind::Box;
    if (name == "sphere") return engine::ShapeKind::Sphere;
    if (name == "capsule") return engine::ShapeKind::Capsule;
    if (name == "cylinder") return engine::ShapeKind::Cylinder;
    if (name == "cone") return engine::ShapeKind::Cone;
    return std::nullopt;
}

}  // namespace

engine::Result<std::vector<StageDef>> ParseStageDefs(std::string_view text) {
    using R = engine::Result<std::vector<StageDef>>;
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test reports as a failed Result.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("stages") || !doc["stages"].is_array())
        return R::Fail("no stage list");
    std::vector<StageDef> stages;
    for (const json& s : doc["stages"]) {
        StageDef stage;
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return R::Fail("a stage without a name");
        stage.name = s["name"].get<std::string>();
        if (!ReadVec3(s, "sky", stage.sky) || !ReadVec3(s, "floor", stage.floorColour))
            return R::Fail(stage.name + ": bad colour");
        // The list is optional: a stage without "shapes" gets an empty array and the loop does
        // nothing.
        for (const json& p : s.value("shapes", json::array())) {
            StageShapeDef shape;
            std::optional<engine::ShapeKind> kind =
                p.is_object() && p.contains("k") && p["k"].is_string() ? Kind(p["k"].get<std::string>()) : std::nullopt;
            if (!kind) return R::Fail(stage.name + ": a shape of unknown kind");
            shape.kind = *kind;
            // The position is the one required vector. ReadVec3 accepts a missing key, so its
            // presence has to be tested separately.
            if (!p.contains("p") || !ReadVec3(p, "p", shape.position) || !ReadVec3(p, "s", shape.size) ||
                !ReadVec3(p, "r", shape.eulerDegrees) || !ReadVec3(p, "c", shape.colour))
                return R::Fail(stage.name + ": a shape with a bad vector");
            shape.shininess = p.value("shine", 0.2f);
            shape.castShadow = p.value("shadow", true);
            stage.shapes.push_back(shape);
        }
        for (const json& o : s.value("onlookers", json::array())) {
            OnlookerDef look;
            if (!o.is_object() || !o.contains("p") || !ReadVec3(o, "p", look.position) ||
                !ReadVec3(o, "skin", look.skin) || !ReadVec3(o, "shirt", look.shirt) ||
                !ReadVec3(o, "pants", look.pants) || !ReadVec3(o, "hair", look.hair))
                return R::Fail(stage.name + ": an onlooker with a bad vector");
            look.height = o.value("h", 1.0f);
            stage.onlookers.push_back(look);
        }
        stages.push_back(std::move(stage));
    }
    return stages;
}

engine::Result<std::vector<StageDef>> LoadStageDefs(const std::string& path) {
    auto text = engine::assets::ReadFile(path);
    if (!text) return engine::Result<std::vector<StageDef>>::Fail(text.Error());
    auto stages = ParseStageDefs(text.Value());
    // Parse errors know nothing of the file, so the path is put in front of them here.
    if (!stages) return engine::Result<std::vector<StageDef>>::Fail(path + ": " + stages.Error());
    return stages;
}

}  // namespace content
