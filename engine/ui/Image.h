#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

/// An image element: a picture by asset name (empty: a plain rectangle of its colour).
class Image final : public Graphic {
public:
    std::string sprite;
    /// How much of the picture is drawn, 0..1, for painters that fill (a progress ring) or open up;
    /// others ignore it.
    float fillAmount = 1.0f;
};

}  // namespace engine
