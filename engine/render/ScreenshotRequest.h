#pragma once

#include <functional>

#include "engine/core/Context.h"

namespace engine {

/// Who takes the game's screenshots. The window's runner installs itself here while it lives;
/// headless runs leave it empty. Header only, so game code can ask for a screenshot without
/// linking the renderer.
using ScreenshotHandler = std::function<void()>;

namespace detail {
struct ScreenshotSlot {
    ScreenshotHandler handler;
};
}  // namespace detail

/// The handler of the current context (empty: nothing renders here).
inline ScreenshotHandler& ScreenshotRequestHandler() {
    return Context::Current().Get<detail::ScreenshotSlot>().handler;
}

}  // namespace engine
