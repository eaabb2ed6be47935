/*
 * Builds skeletons from plain definitions and answers bone lookups. Create runs every check before
 * it moves the bones out of the definition, so a Skeleton it returns has its root at index 0 and
 * each other parent at a lower index than its child. Lookup by humanoid id reads a table filled at
 * creation, while lookup by name scans the bones.
 */
#include "engine/anim/Skeleton.h"

#include <cassert>
#include <unordered_set>

namespace engine {

namespace {

// Returns false so that a check can report its reason and leave in one statement; a null error
// pointer drops the text.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

bool CheckDef(const SkeletonDef& def, std::string* error) {
    if (def.bones.empty()) return Fail(error, "skeleton has no bones");
    // The set holds views into the definition's strings, so the definition must stay unchanged
    // while the checks run.
    std::unordered_set<std::string_view> names;
    std::array<bool, kHumanoidBoneCount> humanoidSeen{};
    for (int i = 0; i < static_cast<int>(def.bones.size()); ++i) {
        const BoneDef& bone = def.bones[static_cast<size_t>(i)];
        // One root, and parents before children: world evaluation is a single forward pass.
        if (i == 0 && bone.parent != -1) return Fail(error, "bone 0 must be the root");
        // Bone 3, for example, may have parent 0, 1 or 2; a second -1 is refused here, which keeps
        // the root unique.
        if (i > 0 && (bone.parent < 0 || bone.parent >= i))
            return Fail(error, "bone '" + bone.name + "' must have a parent listed before it");
        if (bone.name.empty()) return Fail(error, "bone " + std::to_string(i) + " has no name");
        if (!names.insert(bone.name).second) return Fail(error, "duplicate bone name '" + bone.name + "'");
        if (bone.humanoid != HumanoidBone::LastBone) {
            if (!IsValidHumanoidBone(bone.humanoid)) return Fail(error, "bad humanoid id on '" + bone.name + "'");
            bool& seen = humanoidSeen[static_cast<size_t>(bone.humanoid)];
            if (seen) return Fail(error, "humanoid bone used twice at '" + bone.name + "'");
            seen = true;
        }
    }
    return true;
}

}  // namespace

std::optional<Skeleton> Skeleton::Create(SkeletonDef def, std::string* error) {
    if (!CheckDef(def, error)) return std::nullopt;
    Skeleton skeleton;
    // The table starts zeroed, and 0 is a real bone index, so absent roles need an explicit -1.
    skeleton.humanoidToIndex_.fill(-1);
    skeleton.bones_ = std::move(def.bones);
    for (int i = 0; i < skeleton.BoneCount(); ++i) {
        BoneDef& bone = skeleton.bones_[static_cast<size_t>(i)];
        // Rest rotations are brought to unit length here because poses copy them as they are.
        bone.restRotation = glm::normalize(bone.restRotation);
        if (bone.humanoid != HumanoidBone::LastBone) skeleton.humanoidToIndex_[static_cast<size_t>(bone.humanoid)] = i;
    }
    return skeleton;
}

const BoneDef& Skeleton::Bone(int index) const {
    assert(index >= 0 && index < BoneCount());
    return bones_[static_cast<size_t>(index)];
}

int Skeleton::FindBone(HumanoidBone bone) const {
    return IsValidHumanoidBone(bone) ? humanoidToIndex_[static_cast<size_t>(bone)] : -1;
}

int Skeleton::FindBone(std::string_view name) const {
    // Linear: skeletons hold a few dozen bones and name lookups happen at set-up, not per frame.
    for (int i = 0; i < BoneCount(); ++i)
        if (bones_[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

}  // namespace engine
