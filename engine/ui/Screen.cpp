#include "engine/ui/Screen.h"

#include <algorithm>

namespace engine::Screen {
namespace {
int g_width = kHeadlessWidth;
int g_height = kHeadlessHeight;
glm::vec4 g_safeArea{0.0f, 0.0f, kHeadlessWidth, kHeadlessHeight};
}  // namespace

int Width() { return g_width; }
int Height() { return g_height; }
glm::vec2 Size() { return {static_cast<float>(g_width), static_cast<float>(g_height)}; }

void SetSize(int width, int height) {
    g_width = std::max(1, width);
    g_height = std::max(1, height);
    g_safeArea = {0.0f, 0.0f, static_cast<float>(g_width), static_cast<float>(g_height)};
}

glm::vec4 SafeArea() { return g_safeArea; }
void SetSafeArea(const glm::vec4& area) { g_safeArea = area; }

}  // namespace engine::Screen
