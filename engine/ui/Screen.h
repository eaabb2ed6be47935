#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

/// The screen the game draws on, in pixels from the bottom-left corner. Headless runs use a portrait
/// 1080 x 1920 phone screen; the window sets its own size.
namespace Screen {

inline constexpr int kHeadlessWidth = 1080;
inline constexpr int kHeadlessHeight = 1920;

int Width();
int Height();
/// Both sides in pixels.
glm::vec2 Size();
/// Sets the size (the window on resize, tests); clamped to at least 1 x 1. Resets the safe area to the whole screen.
void SetSize(int width, int height);
/// The area free of notches and rounded corners: x, y (bottom-left) and width, height in pixels.
glm::vec4 SafeArea();
void SetSafeArea(const glm::vec4& area);

}  // namespace Screen
}  // namespace engine
