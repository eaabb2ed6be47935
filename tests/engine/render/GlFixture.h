#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/window/Window.h"

namespace engine {

/// One hidden 540 x 960 window and renderer for the whole GL test program (GL contexts are costly
/// under software rendering). Tests skip when no context can be made.
class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static Window* window() { return window_.get(); }
    static Renderer& renderer() { return *renderer_; }
    /// Where tests leave their PNGs for a human to look at.
    static std::string OutPath(const std::string& name);

    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

private:
    static std::unique_ptr<Window> window_;
    static std::unique_ptr<Renderer> renderer_;
    static std::string error_;
};

/// Channels of a 0xRRGGBBAA pixel.
inline int R(uint32_t p) { return static_cast<int>(p >> 24); }
inline int G(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
inline int B(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }

}  // namespace engine
