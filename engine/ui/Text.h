#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

/// Where a text sits in its rectangle.
enum class TextAnchor { LowerLeft, LowerCenter, MiddleLeft, MiddleCenter, UpperLeft, UpperCenter };

/// A text element (UTF-8); the renderer shapes and draws it.
class Text final : public Graphic {
public:
    std::string text;
    int fontSize = 48;
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

}  // namespace engine
