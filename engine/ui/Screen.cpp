#include "engine/ui/Screen.h"

#include <algorithm>

#include "engine/core/Context.h"

namespace engine::Screen {
namespace {

// The screen of a context: the headless phone screen until the window or a test sets its own.
struct ScreenState {
    int width = kHeadlessWidth;
    int height = kHeadlessHeight;
    glm::vec4 safeArea{0.0f, 0.0f, kHeadlessWidth, kHeadlessHeight};
};

ScreenState& State() { return Context::Current().Get<ScreenState>(); }

}  // namespace

int Width() { return State().width; }
int Height() { return State().height; }
glm::vec2 Size() {
    const ScreenState& s = State();
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

void SetSize(int width, int height) {
    ScreenState& s = State();
    s.width = std::max(1, width);
    s.height = std::max(1, height);
    s.safeArea = {0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height)};
}

glm::vec4 SafeArea() { return State().safeArea; }
void SetSafeArea(const glm::vec4& area) { State().safeArea = area; }

}  // namespace engine::Screen
