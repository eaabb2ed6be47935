#pragma once

#include <cstdint>

/// The defender limb the player is posing.
enum class MoveBoneItem : std::int32_t {
    NONE = 0,      ///< no limb
    BoneFoot = 1,  ///< the left foot
    BoneHand = 2,  ///< the left hand
};
