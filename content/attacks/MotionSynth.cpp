/*
 * Turns JSON pose data into animation clips in two stages. Stance tables and key lists are first
 * resolved to whole `BodyPose` values, each key building on the pose before it, and
 * `SynthesiseClip` then solves each pose on a skeleton and stores the joint rotations and hips
 * offsets as clip keys. Stances have to be parsed first, because key lists look them up by name.
 * Bad channels, names and times come back as failed results carrying a message.
 */
#include "content/attacks/MotionSynth.h"

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "content/attacks/PoseSolver.h"

namespace content {

namespace {

using engine::HumanoidBone;
using nlohmann::json;

// Bones every synthesised clip carries a track for (shoulders, hands and toes stay at rest).
constexpr std::array kTrackBones = {
    HumanoidBone::Hips,         HumanoidBone::Spine,         HumanoidBone::Chest,        HumanoidBone::Head,
    HumanoidBone::LeftUpperArm, HumanoidBone::RightUpperArm, HumanoidBone::LeftLowerArm, HumanoidBone::RightLowerArm,
    HumanoidBone::LeftUpperLeg, HumanoidBone::RightUpperLeg, HumanoidBone::LeftLowerLeg, HumanoidBone::RightLowerLeg,
    HumanoidBone::LeftFoot,     HumanoidBone::RightFoot};

// Components are written as they are read, so a failure can leave `out` partly changed; callers
// drop the pose when this returns false.
bool ReadVec3(const json& value, glm::vec3& out) {
    if (!value.is_array() || value.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!value[size_t(i)].is_number()) return false;
        out[i] = value[size_t(i)].get<float>();
    }
    return true;
}

// A target: absolute [x,y,z], or {"aim": [dx,dy,dz]} from the aim point.
bool ReadTarget(const json& value, const glm::vec3& aim, glm::vec3& out) {
    // The object must hold "aim" and nothing else; any other object falls through to `ReadVec3`,
    // which rejects it because it is not an array.
    if (value.is_object() && value.size() == 1 && value.contains("aim")) {
        glm::vec3 d;
        if (!ReadVec3(value["aim"], d)) return false;
        out = aim + d;
        return true;
    }
    return ReadVec3(value, out);
}

// Applies the channels of one key object onto `pose`; the name of the first bad channel in *bad.
bool ApplyChannels(const json& key, const glm::vec3& aim, BodyPose& pose, std::string* bad) {
    constexpr int L = BodyPose::kLeft, R = BodyPose::kRight;
    // A channel replaces the old value and does not add to it. "t", "pose" and "base" are skipped
    // because they are not channels, while an unknown name fails, so a misspelt channel is
    // reported.
    for (const auto& [name, value] : key.items()) {
        bool ok = true;
        if (name == "t" || name == "pose" || name == "base")
            continue;
        else if (name == "hips")
            ok = ReadVec3(value, pose.hips);
        else if (name == "pelvis")
            ok = ReadVec3(value, pose.pelvis);
        else if (name == "torso")
            ok = ReadVec3(value, pose.torso);
        else if (name == "head")
            ok = ReadVec3(value, pose.head);
        else if (name == "lHand")
            ok = ReadTarget(value, aim, pose.hand[L]);
        else if (name == "rHand")
            ok = ReadTarget(value, aim, pose.hand[R]);
        else if (name == "lFoot")
            ok = ReadTarget(value, aim, pose.foot[L]);
        else if (name == "rFoot")
            ok = ReadTarget(value, aim, pose.foot[R]);
        else if (name == "lElbow")
            ok = ReadVec3(value, pose.elbow[L]);
        else if (name == "rElbow")
            ok = ReadVec3(value, pose.elbow[R]);
        else if (name == "lKnee")
            ok = ReadVec3(value, pose.knee[L]);
        else if (name == "rKnee")
            ok = ReadVec3(value, pose.knee[R]);
        else if (name == "lFootRot")
            ok = ReadVec3(value, pose.footAngles[L]);
        else if (name == "rFootRot")
            ok = ReadVec3(value, pose.footAngles[R]);
        else
            ok = false;
        if (!ok) {
            if (bad) *bad = name;
            return false;
        }
    }
    return true;
}

}  // namespace

engine::Result<StanceMap> ParseStances(const json& stances) {
    if (!stances.is_object()) return engine::Result<StanceMap>::Fail("stances: not an object");
    StanceMap out;
    // Bases must come first; resolve in passes so the file's order does not matter.
    for (size_t pass = 0; pass <= stances.size() && out.size() < stances.size(); ++pass) {
        // A pass that makes progress settles at least one stance, so the pass count bounds the
        // longest chain of bases. If a builds on b and b on c, visiting them in name order settles
        // c, then b, then a, in three passes.
        for (const auto& [name, value] : stances.items()) {
            if (out.count(name)) continue;
            BodyPose pose;
            if (value.contains("base")) {
                auto base = out.find(value["base"].get<std::string>());
                // The base may simply not be settled yet, so the stance waits for a later pass;
                // one that never settles is caught by the size check after the loops.
                if (base == out.end()) continue;
                pose = base->second;
            }
            std::string bad;
            if (!ApplyChannels(value, glm::vec3(0.0f), pose, &bad))
                return engine::Result<StanceMap>::Fail("stance " + name + ": bad channel " + bad);
            out.emplace(name, pose);
        }
    }
    if (out.size() != stances.size()) return engine::Result<StanceMap>::Fail("stances: unknown base or a cycle");
    return out;
}

engine::Result<PoseKeys> ResolveKeys(const json& keys, const MotionContext& context) {
    using R = engine::Result<PoseKeys>;
    if (!context.stances) return R::Fail("no stances");
    auto stance = [&](std::string_view name, BodyPose& out) {
        auto it = context.stances->find(name);
        if (it == context.stances->end()) return false;
        // Keys are written right-handed: a mirrored motion reads its stances mirrored too, and the whole
        // result is mirrored back, so channels a key leaves alone keep their real stance values.
        out = context.mirror ? Mirrored(it->second) : it->second;
        return true;
    };
    // The aim point is flipped into the right-handed frame the keys use. With aim x = 0.1, an
    // "rHand" aim offset of 0.02 gives -0.1 + 0.02 = -0.08, and the final mirroring makes that a
    // left hand at x = 0.08.
    const glm::vec3 aim = context.mirror ? glm::vec3(-context.aim.x, context.aim.y, context.aim.z) : context.aim;
    if (!keys.is_array()) return R::Fail("keys: not an array");
    BodyPose current;
    if (!stance(context.start, current)) return R::Fail("unknown stance " + context.start);
    PoseKeys out;
    // A clip needs a pose at time 0, so the start stance fills in when the first key comes later
    // or there are no keys. A missing "t" reads as -1 here and is rejected in the loop.
    if (keys.empty() || keys.front().value("t", -1.0f) > 0.0f) {
        out.times.push_back(0.0f);
        out.poses.push_back(current);
    }
    for (const json& key : keys) {
        if (!key.is_object() || !key.contains("t") || !key["t"].is_number()) return R::Fail("key without \"t\"");
        const float t = key["t"].get<float>();
        // Equal neighbouring times pass this check; only a step backwards fails.
        if (t < 0.0f || t > 1.0f || (!out.times.empty() && t < out.times.back()))
            return R::Fail("key times must ascend within [0, 1]");
        // The stance replaces the whole running pose, so it has to be applied before this key's
        // own channels.
        if (key.contains("pose") && !stance(key["pose"].get<std::string>(), current))
            return R::Fail("unknown stance " + key["pose"].get<std::string>());
        std::string bad;
        if (!ApplyChannels(key, aim, current, &bad)) return R::Fail("bad channel " + bad);
        out.times.push_back(t);
        out.poses.push_back(current);
    }
    // `times` has at least one entry by now, since an empty key list got the start pose above. The
    // start stance was already found, so this lookup needs no check.
    if (context.closeWithStart && out.times.back() < 1.0f) {
        stance(context.start, current);
        out.times.push_back(1.0f);
        out.poses.push_back(current);
    }
    // Mirroring comes last so it also covers the opening and closing poses; those were mirrored on
    // lookup, and a second flip restores them.
    if (context.mirror)
        for (BodyPose& p : out.poses) p = Mirrored(p);
    return out;
}

// `keys.times` and `keys.poses` must be equally long, as one index reads both.
engine::Result<std::shared_ptr<const engine::Clip>> SynthesiseClip(const PoseKeys& keys, const std::string& name,
                                                                   float length, bool loop,
                                                                   const engine::Skeleton& skeleton) {
    using R = engine::Result<std::shared_ptr<const engine::Clip>>;
    auto clip = std::make_shared<engine::Clip>();
    clip->name = name;
    clip->length = length;
    clip->loop = loop;
    for (HumanoidBone b : kTrackBones) clip->tracks.push_back({.bone = b, .keys = {}});
    // The solver adds the hips channel to the rest position; subtracting rest again stores only
    // the offset.
    const glm::vec3 restHips = engine::SkeletonPose::Rest(skeleton).hipsPosition;
    engine::SkeletonPose pose;
    for (size_t k = 0; k < keys.poses.size(); ++k) {
        PoseSolveJob job{.skeleton = &skeleton, .input = &keys.poses[k], .output = &pose};
        if (!job.Run()) return R::Fail(name + ": skeleton lacks the solved bones");
        // Fractions become seconds: 0.25 of a 1.2 s clip is 0.3 s.
        const float time = keys.times[k] * length;
        // `FindBone` cannot return a negative index here, because the solver has just checked for
        // every bone in `kTrackBones`. A bone added to that list needs the same check first.
        for (engine::RotationTrack& track : clip->tracks)
            track.keys.push_back({.time = time, .value = pose.localRotations[size_t(skeleton.FindBone(track.bone))]});
        clip->hipsKeys.push_back({.time = time, .offset = pose.hipsPosition - restHips});
    }
    if (!clip->Validate()) return R::Fail(name + ": invalid clip");
    return std::shared_ptr<const engine::Clip>(std::move(clip));
}

}  // namespace content
