/*
 * Starts from the rest pose, then overwrites the rotations of bones that have a track, so
 * untracked bones need no separate handling.
 */
#include "engine/anim/SamplingJob.h"

#include <cassert>

namespace engine {

bool SamplingJob::Validate() const { return clip && skeleton && output; }

bool SamplingJob::Run() const {
    if (!Validate()) return false;
    assert(clip->Validate());
    output->SetToRest(*skeleton);
    const float t = clip->LocalTime(time);
    for (const RotationTrack& track : clip->tracks) {
        const int index = skeleton->FindBone(track.bone);
        if (index < 0) continue;
        output->localRotations[static_cast<size_t>(index)] = SampleRotationKeys(track.keys, t);
    }
    // Added, not assigned: SetToRest has just stored the rest position that the offsets are
    // relative to.
    output->hipsPosition += SampleOffsetKeys(clip->hipsKeys, t);
    return true;
}

}  // namespace engine
