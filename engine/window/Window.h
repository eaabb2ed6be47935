#pragma once

#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Result.h"
#include "engine/window/WindowPointer.h"

struct SDL_Window;

namespace engine {

/// How to open the window.
struct WindowDef {
    std::string title = "Counterpose";
    int width = 540;  ///< portrait phone proportions
    int height = 960;
    bool resizable = true;
    /// Scripted runs: no visible window. With a display (Xvfb too) the window is created hidden;
    /// without one SDL's EGL "offscreen" driver is tried. Create fails with a clear text when neither works.
    bool offscreen = false;
    bool vsync = true;
    /// An OpenGL ES 3.0 context, as phones have, instead of desktop GL 3.3 core.
    bool gles = false;
    /// A depth buffer in the window's framebuffer (for a renderer that draws straight into it).
    bool depthBuffer = false;
};

/// An SDL2 window with an OpenGL 3.3 core (or GLES 3.0) context, current on the calling thread while
/// it lives. One per process.
class Window {
public:
    /// Opens the window and its context; the error text says what is missing (display, GL version).
    static Result<std::unique_ptr<Window>> Create(const WindowDef& def = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Handles pending events: pointer edges to the pointer source, focus to Engine::SetPaused
    /// (when an engine exists), size to engine::Screen, F12 to onScreenshot. False once the user
    /// closed the window.
    bool PumpEvents();
    /// Shows the default framebuffer (the renderer has copied its frame there).
    void Present();
    /// Destroys the GL context and makes a new one, as a phone does when the app leaves and comes
    /// back: every GL object of the old context goes with it. Call ForgetGlObjects first, so their
    /// handles read empty and nothing deletes them on the new context.
    Status RecreateContext();
    bool Gles() const { return def_.gles; }

    /// The drawable size in pixels (HiDPI aware).
    glm::ivec2 DrawableSize() const;
    /// The pointer source fed by this window's events; install it with Pointer::SetSource.
    std::unique_ptr<PointerSource> MakePointerSource() const;
    /// The SDL video driver in use ("x11", "wayland", "offscreen"...).
    std::string VideoDriver() const;
    bool Offscreen() const { return def_.offscreen; }

    /// Called when F12 is pressed.
    std::function<void()> onScreenshot;
    /// Called when F9 is pressed (save the replayed counter as a clip).
    std::function<void()> onClip;
    /// Called with true when the window loses focus and false when it regains it (after the pause call).
    std::function<void(bool paused)> onPause;

private:
    Window() = default;
    void SetPaused(bool paused);
    glm::vec2 MousePixel(int x, int y) const;

    WindowDef def_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::shared_ptr<PointerQueue> queue_ = std::make_shared<PointerQueue>();
    long long firstFinger_ = -1;  // the finger that acts as the pointer, -1: none down
    bool paused_ = false;
};

}  // namespace engine
