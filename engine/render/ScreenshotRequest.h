#pragma once

#include <functional>

namespace engine {

/// Who takes the game's screenshots. The window's runner installs itself here while it lives;
/// headless runs leave it empty. Header only, so game code can ask for a screenshot without
/// linking the renderer.
using ScreenshotHandler = std::function<void()>;

/// The handler of this process (empty: nothing renders here).
inline ScreenshotHandler& ScreenshotRequestHandler() {
    static ScreenshotHandler handler;
    return handler;
}

}  // namespace engine
