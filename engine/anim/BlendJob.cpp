/*
 * Mixes two equally sized local poses bone by bone, with an optional mask scaling the weight of
 * each bone.
 */
#include "engine/anim/BlendJob.h"

#include <algorithm>

namespace engine {

bool BlendJob::Validate() const {
    if (!a || !b || !output || a->localRotations.size() != b->localRotations.size()) return false;
    return !boneWeights || boneWeights->size() == a->localRotations.size();
}

bool BlendJob::Run() const {
    if (!Validate()) return false;
    const float w = std::clamp(weight, 0.0f, 1.0f);
    const size_t count = a->localRotations.size();
    const glm::vec3 hipsA = a->hipsPosition;
    const glm::vec3 hipsB = b->hipsPosition;
    // When the output is also an input, this resize changes nothing, since both inputs already
    // hold count rotations.
    output->localRotations.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // A weight of 0.5 on a bone masked at 0.5 blends by 0.25.
        const float wi = boneWeights ? w * std::clamp((*boneWeights)[i], 0.0f, 1.0f) : w;
        output->localRotations[i] = glm::normalize(glm::slerp(a->localRotations[i], b->localRotations[i], wi));
    }
    output->hipsPosition = blendHips ? hipsA + (hipsB - hipsA) * w : hipsA;
    return true;
}

}  // namespace engine
