/*
 * Turns a JSON document of named poses and timed keys into animation clips. BuildPoseClips parses
 * the text and makes one PoseBook for the whole document; BuildClip then asks it for the pose of
 * each key and spreads the results over per-bone rotation tracks and an optional hips track. The
 * book resolves inheritance and mirroring on demand and remembers finished poses, so clips share
 * that work. The first error stops the build and travels up as a failed Result, gaining the pose,
 * clip and file name on its way.
 */
#include "content/animators/PoseKeys.h"

#include <array>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetFS.h"
#include "engine/core/Math.h"

namespace content {
namespace {

using engine::HumanoidBone;
using nlohmann::json;

// A pose resolved to Euler angles per bone (absent bones hold their rest rotation).
struct Pose {
    // An empty slot is not the same as zero angles: a bone left empty in every key of a clip gets
    // no track at all, while an explicit [0, 0, 0] creates one.
    std::array<std::optional<glm::vec3>, engine::kHumanoidBoneCount> euler;
    std::optional<glm::vec3> hips;
};

// Linear search by exact, case-sensitive name; an unknown name gives an empty result, which
// Resolve reports as an error.
std::optional<HumanoidBone> BoneByName(std::string_view name) {
    for (int i = 0; i < engine::kHumanoidBoneCount; ++i) {
        auto bone = static_cast<HumanoidBone>(i);
        if (engine::HumanoidBoneName(bone) == name) return bone;
    }
    return std::nullopt;
}

// Accepts exactly three numbers, integers included. The types are checked first because
// get<float>() throws on a value that is not a number.
std::optional<glm::vec3> ReadVec3(const json& value) {
    if (!value.is_array() || value.size() != 3) return std::nullopt;
    for (const json& v : value)
        if (!v.is_number()) return std::nullopt;
    return glm::vec3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
}

// Left and right swap; mirroring in the x = 0 plane keeps x angles and negates y and z ones.
Pose Mirror(const Pose& pose) {
    Pose out;
    for (int i = 0; i < engine::kHumanoidBoneCount; ++i) {
        if (!pose.euler[static_cast<size_t>(i)]) continue;
        std::string name(engine::HumanoidBoneName(static_cast<HumanoidBone>(i)));
        // A name with neither prefix keeps its own slot, but its y and z angles are still negated.
        // For example, LeftLowerArm [0, 128, -62] becomes RightLowerArm [0, -128, 62], and Spine
        // [5, 10, 0] becomes Spine [5, -10, 0].
        if (name.rfind("Left", 0) == 0)
            name = "Right" + name.substr(4);
        else if (name.rfind("Right", 0) == 0)
            name = "Left" + name.substr(5);
        const glm::vec3 e = *pose.euler[static_cast<size_t>(i)];
        // The lookup is used unchecked, so each Left bone name must have a Right counterpart in
        // the humanoid list, and the reverse.
        out.euler[static_cast<size_t>(*BoneByName(name))] = glm::vec3(e.x, -e.y, -e.z);
    }
    if (pose.hips) out.hips = glm::vec3(-pose.hips->x, pose.hips->y, pose.hips->z);
    return out;
}

class PoseBook {
public:
    // Keeps a reference, not a copy: the JSON passed in must outlive the book.
    explicit PoseBook(const json& poses) : poses_(poses) {}

    // The pose named `name` ("~" prefix: mirrored), with its bases applied.
    engine::Result<Pose> Resolve(const std::string& name, int depth = 0) {
        // The mirrored form is computed from the plain pose on each request and is not stored. A
        // base may carry the prefix too, and two prefixes cancel out: "~~guard" gives "guard".
        if (!name.empty() && name[0] == '~') {
            auto plain = Resolve(name.substr(1), depth + 1);
            if (!plain) return plain;
            return Mirror(plain.Value());
        }
        if (auto cached = resolved_.find(name); cached != resolved_.end()) return cached->second;
        // A cycle shows up as runaway depth: if "a" is based on "b" and "b" on "a", neither is
        // stored yet, so the calls alternate until depth 17 and fail here. Each "~" also uses one
        // level, which limits how long a chain of bases can be.
        if (depth > 16) return engine::Result<Pose>::Fail("pose bases form a cycle at \"" + name + "\"");
        if (!poses_.is_object() || !poses_.contains(name) || !poses_[name].is_object())
            return engine::Result<Pose>::Fail("unknown pose \"" + name + "\"");
        const json& def = poses_[name];
        Pose pose;
        if (def.contains("base")) {
            if (!def["base"].is_string())
                return engine::Result<Pose>::Fail("pose \"" + name + "\": base is not a name");
            auto base = Resolve(def["base"].get<std::string>(), depth + 1);
            if (!base) return base;
            // Start from a copy of the base, so the pose's own entries below replace single bones
            // and leave the others inherited. An inherited bone can be set to zero but not
            // removed.
            pose = base.Value();
        }
        for (const auto& [key, value] : def.items()) {
            if (key == "base") continue;
            std::optional<glm::vec3> v = ReadVec3(value);
            if (!v) return engine::Result<Pose>::Fail("pose \"" + name + "\": " + key + " is not [x, y, z]");
            if (key == "hips") {
                pose.hips = v;
                continue;
            }
            std::optional<HumanoidBone> bone = BoneByName(key);
            if (!bone) return engine::Result<Pose>::Fail("pose \"" + name + "\": unknown bone " + key);
            pose.euler[static_cast<size_t>(*bone)] = v;
        }
        // Stored only once complete; storing it earlier would let a cyclic base pick up a
        // half-filled pose instead of reaching the depth check.
        resolved_.emplace(name, pose);
        return pose;
    }

private:
    const json& poses_;
    std::map<std::string, Pose> resolved_;
};

engine::Result<std::shared_ptr<const engine::Clip>> BuildClip(const json& def, PoseBook& book) {
    using R = engine::Result<std::shared_ptr<const engine::Clip>>;
    if (!def.is_object() || !def.contains("name") || !def["name"].is_string()) return R::Fail("a clip without a name");
    auto clip = std::make_shared<engine::Clip>();
    clip->name = def["name"].get<std::string>();
    clip->length = def.value("length", 1.0f);
    clip->loop = def.value("loop", false);
    if (!def.contains("keys") || !def["keys"].is_array() || def["keys"].empty())
        return R::Fail("clip \"" + clip->name + "\" has no keys");

    std::vector<std::pair<float, Pose>> keys;
    for (const json& key : def["keys"]) {
        if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_string())
            return R::Fail("clip \"" + clip->name + "\": a key is not [time, \"pose\"]");
        const float time = key[0].get<float>();
        // Times must rise strictly, so two keys at the same time are refused as well as a step
        // backwards.
        if (!keys.empty() && time <= keys.back().first)
            return R::Fail("clip \"" + clip->name + "\": keys out of time order");
        auto pose = book.Resolve(key[1].get<std::string>());
        if (!pose) return R::Fail("clip \"" + clip->name + "\": " + pose.Error());
        keys.emplace_back(time, pose.Value());
    }

    // One track per bone that any key sets, with a value at every key.
    for (int b = 0; b < engine::kHumanoidBoneCount; ++b) {
        // Two passes over the keys: the first finds out whether the bone is used, the second
        // writes one value per key. With "LeftHand" set only in the second of three keys, its
        // track still gets three values, the first and last being the identity rotation.
        const auto slot = static_cast<size_t>(b);
        bool used = false;
        for (const auto& [time, pose] : keys) used = used || pose.euler[slot].has_value();
        if (!used) continue;
        engine::RotationTrack track{.bone = static_cast<HumanoidBone>(b)};
        for (const auto& [time, pose] : keys)
            track.keys.push_back({time, pose.euler[slot] ? engine::Euler(*pose.euler[slot]) : glm::quat(1, 0, 0, 0)});
        clip->tracks.push_back(std::move(track));
    }
    bool anyHips = false;
    for (const auto& [time, pose] : keys) anyHips = anyHips || pose.hips.has_value();
    // Hips follow the same rule as bones: once one key sets an offset, keys without one get zero,
    // so the body returns to its rest place there.
    if (anyHips)
        for (const auto& [time, pose] : keys) clip->hipsKeys.push_back({time, pose.hips.value_or(glm::vec3(0.0f))});

    if (!clip->Validate()) return R::Fail("clip \"" + clip->name + "\" is not valid");
    return std::shared_ptr<const engine::Clip>(std::move(clip));
}

}  // namespace

engine::Result<ClipList> BuildPoseClips(std::string_view text) {
    // With exceptions turned off, a syntax error yields a discarded value, which the next line
    // turns into a failed Result.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return engine::Result<ClipList>::Fail("not a JSON object");
    if (!doc.contains("clips") || !doc["clips"].is_array()) return engine::Result<ClipList>::Fail("no clip list");
    // The book holds a reference, so the fallback for a document without poses must be an object
    // that outlives it. Any key then fails as an unknown pose.
    static const json kNoPoses = json::object();
    PoseBook book(doc.contains("poses") ? doc["poses"] : kNoPoses);
    ClipList clips;
    for (const json& def : doc["clips"]) {
        auto clip = BuildClip(def, book);
        if (!clip) return engine::Result<ClipList>::Fail(clip.Error());
        clips.push_back(clip.Value());
    }
    return clips;
}

engine::Result<ClipList> LoadPoseClips(const std::string& path) {
    auto text = engine::assets::ReadFile(path);
    if (!text) return engine::Result<ClipList>::Fail(text.Error());
    auto clips = BuildPoseClips(text.Value());
    // The builder knows nothing of files, so the path is added here.
    if (!clips) return engine::Result<ClipList>::Fail(path + ": " + clips.Error());
    return clips;
}

}  // namespace content
