#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

/// An image element: a picture by asset name (empty: a plain rectangle of its colour).
class Image final : public Graphic {
public:
    std::string sprite;
};

}  // namespace engine
