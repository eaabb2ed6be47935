/*
 * Owns an SDL window with its GL context and turns SDL's events into what the engine reads: a
 * pointer queue, the screen size and a pause state. Create tries the usual video driver, then
 * SDL's offscreen one if the caller asked for offscreen. PumpEvents fills the queue that sources
 * from MakePointerSource drain, with positions in drawable pixels from the bottom-left. Present
 * shows the finished frame.
 */
#include "engine/window/Window.h"

#include <SDL.h>

#include <cstdlib>

#include <algorithm>
#include "engine/core/Engine.h"
#include "engine/ui/Screen.h"

namespace engine {
namespace {

// Opens a window with a 3.3 core context on the video driver SDL chose; fills `error` on failure.
bool Open(const WindowDef& def, SDL_Window*& window, SDL_GLContext& context, std::string& error) {
    // SDL counts subsystem starts, so each failure below pairs this one with a quit. That shuts
    // the driver down and lets a second try start another.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    // Attributes must be set before the window is created, because SDL picks its pixel format from
    // them. RecreateContext relies on them still being in force.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, def.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        def.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Unless the renderer draws straight into it, it draws into targets of its own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, def.depthBuffer ? 24 : 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (def.offscreen) flags |= SDL_WINDOW_HIDDEN;
    window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, def.width, def.height,
                              flags);
    if (!window) {
        error = std::string("SDL window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string(def.gles ? "OpenGL ES 3.0 context: " : "OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        // The reference is the Window's own member; left set, the destructor would destroy the SDL
        // window a second time.
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

}  // namespace

Result<std::unique_ptr<Window>> Window::Create(const WindowDef& def) {
    using R = Result<std::unique_ptr<Window>>;
    std::unique_ptr<Window> w(new Window());
    w->def_ = def;
    // Mouse events that SDL makes up from touches would double the first finger: fingers come in as themselves.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The other direction too: a touch made up from a click would queue the same press twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool haveDisplay = (display && *display) || (wayland && *wayland);
    SDL_GLContext context = nullptr;
    std::string error;
    bool ok = false;
    if (haveDisplay || !def.offscreen) {
        ok = Open(def, w->window_, context, error);
        if (!ok && !haveDisplay) error += " (no DISPLAY is set: run under xvfb-run, or ask for offscreen rendering)";
    }
    if (!ok && def.offscreen) {
        // No display: SDL's offscreen driver renders into an EGL pbuffer where Mesa provides one.
        std::string first = error;
        // SDL reads this hint when the video subsystem starts. A failed Open has shut it down
        // again, so the next one chooses its driver afresh.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ok = Open(def, w->window_, context, error);
        if (!ok) {
            return R::Fail(
                "offscreen rendering is not available here: " + (first.empty() ? std::string() : first + "; ") +
                "EGL offscreen: " + error + ". Run under xvfb-run (Xvfb with Mesa) instead.");
        }
    }
    if (!ok) return R::Fail(error);
    w->context_ = context;
    SDL_GL_SetSwapInterval(def.vsync && !def.offscreen ? 1 : 0);
    glm::ivec2 size = w->DrawableSize();
    Screen::SetSize(size.x, size.y);
    return w;
}

Status Window::RecreateContext() {
    SDL_GL_MakeCurrent(window_, nullptr);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    // SDL makes the new context current. On failure context_ is null, which the destructor skips.
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return Status::Fail(std::string("new GL context: ") + SDL_GetError());
    // The swap interval belongs to the context, so the new one needs it again.
    SDL_GL_SetSwapInterval(def_.vsync && !def_.offscreen ? 1 : 0);
    return Status::Success();
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

// Sources made here share one queue, so two of them polled side by side would split the events
// between them.
std::unique_ptr<PointerSource> Window::MakePointerSource() const { return std::make_unique<WindowPointer>(queue_); }

std::string Window::VideoDriver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

// The scale is drawable size over window size, and y is flipped. With a 540x960 window and a
// 1080x1920 drawable, (100, 200) becomes (200, 1920 - 400) = (200, 1520). The max calls keep a
// zero window size from dividing by zero.
glm::vec2 Window::MousePixel(int x, int y) const {
    // Window coordinates (top-left, points) to drawable pixels from the bottom-left.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    glm::ivec2 d = DrawableSize();
    float sx = static_cast<float>(d.x) / static_cast<float>(std::max(ww, 1));
    float sy = static_cast<float>(d.y) / static_cast<float>(std::max(wh, 1));
    return {static_cast<float>(x) * sx, static_cast<float>(d.y) - static_cast<float>(y) * sy};
}

// Focus and background events can both report the same change, so a repeated value is dropped
// here. The state is stored before the calls, so a callback that pumps events again does not
// repeat the notice.
void Window::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (Engine::Exists()) Engine::Get().SetPaused(paused);
    if (onPause) onPause(paused);
}

bool Window::PumpEvents() {
    bool open = true;
    SDL_Event e;
    // Fetched once per call for the finger positions and refreshed on a size change, so touches
    // later in the same batch use the new size.
    glm::ivec2 size = DrawableSize();
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // Events still waiting are handled before returning. The flag is local, so the
                // caller has to act on this false: the next call starts from true again.
                open = false;
                break;
            // A phone sends the app to the background and back (SDL's activity, onPause and onResume).
            case SDL_APP_WILLENTERBACKGROUND:
                SetPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                SetPaused(false);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    SetPaused(true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    SetPaused(false);
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // SIZE_CHANGED also comes when the program itself resizes the window, which
                    // SDL's RESIZED event does not.
                    size = DrawableSize();
                    Screen::SetSize(size.x, size.y);
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat && onScreenshot) onScreenshot();
                if (e.key.keysym.sym == SDLK_F9 && !e.key.repeat && onClip) onClip();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                queue_->events.push_back(
                    {e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Press : PointerEvent::Kind::Release,
                     MousePixel(e.button.x, e.button.y), false});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                queue_->events.push_back({PointerEvent::Kind::Move, MousePixel(e.motion.x, e.motion.y), false});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                long long id = static_cast<long long>(e.tfinger.fingerId);
                // The first finger down owns the pointer until it lifts. If 5 goes down, then 7,
                // and 5 lifts, the moves of 7 stay ignored because the id is -1 again; the next
                // finger to go down takes over.
                if (e.type == SDL_FINGERDOWN && firstFinger_ < 0) firstFinger_ = id;
                if (id != firstFinger_) break;  // only the first finger acts
                // SDL gives touches as fractions from the top-left. On 1080x1920, (0.25, 0.25)
                // becomes (270, 1440).
                glm::vec2 p(e.tfinger.x * static_cast<float>(size.x),
                            (1.0f - e.tfinger.y) * static_cast<float>(size.y));
                PointerEvent::Kind kind = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Press
                                          : e.type == SDL_FINGERUP ? PointerEvent::Kind::Release
                                                                   : PointerEvent::Kind::Move;
                if (e.type == SDL_FINGERUP) firstFinger_ = -1;
                queue_->events.push_back({kind, p, true});
                break;
            }
            default:
                break;
        }
    }
    return open;
}

void Window::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace engine
