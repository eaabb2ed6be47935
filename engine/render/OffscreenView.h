#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Result.h"
#include "engine/render/CameraView.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/ShapeSnapshot.h"
#include "engine/render/UiLayer.h"

namespace engine {

class SceneRenderer;

/// A second camera's view drawn into a texture of its own (picture in picture, clips): a scene
/// renderer of its own over solids handed in, a colour texture the UI can draw and a depth buffer.
/// Needs a current GL 3.3 context; restores the framebuffer binding and viewport it found.
class OffscreenView {
public:
    static Result<std::unique_ptr<OffscreenView>> Create(int width, int height);
    ~OffscreenView();

    /// Draws `shapes` from `camera` into the texture.
    void Render(const std::vector<ShapeSnapshot>& shapes, const CameraView& camera, const SceneLighting& lighting);
    /// The picture as RGBA8 (`Width() * Height() * 4` bytes), top row first, or bottom row first as GL
    /// keeps it when `bottomUp` (no flip: for a reader that takes rows either way).
    void ReadPixels(std::vector<std::uint8_t>& rgba, bool bottomUp = false) const;
    /// The texture to show as an image.
    const UiTexture& Texture() const { return colour_; }
    int Width() const { return width_; }
    /// False once the GL context it was made in is lost: make a new one.
    bool Live() const { return static_cast<bool>(fbo_); }
    int Height() const { return height_; }

private:
    OffscreenView() = default;
    std::unique_ptr<SceneRenderer> renderer_;
    UiTexture colour_;
    GlFramebuffer fbo_;
    GlRenderbuffer depth_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
