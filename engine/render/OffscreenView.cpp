/*
 * Draws a list of solids through a scene renderer of its own into a framebuffer with a colour
 * texture and a depth buffer, and copies the picture back to memory on request. Create builds the
 * renderer first, then the attachments, and hands out a view only when the framebuffer is
 * complete. Render refills the renderer from the snapshots on each call, so no solid carries over
 * between pictures. ReadPixels returns what the last Render left in the framebuffer.
 */
#include "engine/render/OffscreenView.h"

#include "engine/render/SceneRenderer.h"
#include "engine/render/ShapeMeshes.h"

namespace engine {

Result<std::unique_ptr<OffscreenView>> OffscreenView::Create(int width, int height) {
    // Both bounds are inclusive: 1 and 4096 pass, 0 and 4097 fail. A height of at least 1 also
    // keeps the aspect ratio in SceneRenderer::Draw from dividing by zero.
    if (width < 1 || height < 1 || width > 4096 || height > 4096) {
        return Result<std::unique_ptr<OffscreenView>>::Fail("offscreen view size out of range");
    }
    // The second renderer's shadow map stays small: the view is a picture in a corner or a clip.
    auto renderer = SceneRenderer::Create(SceneRendererDef::Light());
    if (!renderer) return Result<std::unique_ptr<OffscreenView>>::Fail(renderer.Error());
    std::unique_ptr<OffscreenView> v(new OffscreenView());
    v->renderer_ = std::move(renderer.Value());
    v->width_ = width;
    v->height_ = height;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    v->colour_ = UiTexture{MakeTexture(), width, height};
    glBindTexture(GL_TEXTURE_2D, v->colour_.texture.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has level 0 only, and GL's default minifying filter expects mipmaps, so without
    // this line it would be incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    v->depth_ = MakeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, v->depth_.Id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    v->fbo_ = MakeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, v->fbo_.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, v->colour_.texture.Id(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, v->depth_.Id());
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) return Result<std::unique_ptr<OffscreenView>>::Fail("offscreen view framebuffer incomplete");
    return v;
}

// Defined here because the header only forward-declares SceneRenderer, and unique_ptr needs the
// complete type to delete it.
OffscreenView::~OffscreenView() = default;

void OffscreenView::Render(const std::vector<ShapeSnapshot>& shapes, const CameraView& camera,
                           const SceneLighting& lighting) {
    GLint previous = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Draw leaves the added solids in the renderer, so without this the previous picture's would
    // be drawn again.
    renderer_->Clear();
    for (const ShapeSnapshot& s : shapes) {
        const ShapeScale scale = ScaleForShape(s.kind, s.size);
        ShapeInstance inst;
        // Read right to left: the unit mesh is scaled, rotated, moved by the offset, then placed
        // in the world, as SceneRenderer::Collect does.
        inst.model = s.world * glm::translate(glm::mat4(1.0f), s.offset) * glm::mat4_cast(s.rotation) *
                     glm::scale(glm::mat4(1.0f), scale.scale);
        inst.colourShininess = glm::vec4(s.colour, s.shininess);
        inst.capsuleStretch = scale.capsuleStretch;
        renderer_->Add(s.kind, inst, s.castShadow);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.Id());
    glViewport(0, 0, width_, height_);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // glClear skips the depth buffer while depth writes are masked off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Draw binds its shadow framebuffer on the way, so it must be told which one to return to.
    renderer_->Draw(camera, lighting, width_, height_, fbo_.Id());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void OffscreenView::ReadPixels(std::vector<std::uint8_t>& rgba, bool bottomUp) const {
    rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_.Id());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (bottomUp) return;
    // GL rows run bottom-up.
    const size_t stride = static_cast<size_t>(width_) * 4;
    std::vector<std::uint8_t> row(stride);
    // Swaps rows from the outside in: with height 5, rows 0 and 4, then 1 and 3, while row 2 stays
    // put.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = rgba.data() + static_cast<size_t>(y) * stride;
        std::uint8_t* b = rgba.data() + static_cast<size_t>(height_ - 1 - y) * stride;
        std::copy(a, a + stride, row.data());
        std::copy(b, b + stride, a);
        std::copy(row.data(), row.data() + stride, b);
    }
}

}  // namespace engine
