/*
 * Runs a frame from clearing its target to showing and saving it. BeginFrame first rebuilds GL
 * objects if the context generation moved, then resizes the targets if needed and clears whichever
 * one DrawTarget picks. Scene drawing goes to that same target, and EndFrame resolves multisampled
 * pixels into the frame texture and copies that to the window. The sample count steers all this:
 * above 1 it forces private targets, otherwise the frame may go straight to the window.
 * Screenshots work only once EndFrame has finished a frame since the last resize.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/RagdollComponent.h"

namespace engine {

Result<std::unique_ptr<Renderer>> Renderer::Create(const RendererDef& def) {
    using R = Result<std::unique_ptr<Renderer>>;
    // Versions are major times 10 plus minor, so 3.3 is 33; the message splits them with / 10 and
    // % 10.
    const int needed = GlesContext() ? 30 : 33;
    if (epoxy_gl_version() < needed)
        return R::Fail(std::string(GlesContext() ? "OpenGL ES 3.0" : "OpenGL 3.3") + " is needed; the context offers " +
                       std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10));
    std::unique_ptr<Renderer> r(new Renderer());
    if (!r->fonts_.Ok()) return R::Fail("FreeType or fontconfig did not start");
    bool light = def.sceneDetail == SceneDetail::Light || (def.sceneDetail == SceneDetail::Auto && r->SoftwareGl());
    r->sceneDef_ = light ? SceneRendererDef::Light() : SceneRendererDef{};
    r->generation_ = GlGeneration();
    auto scene = SceneRenderer::Create(r->sceneDef_);
    if (!scene) return R::Fail(scene.Error());
    r->scene_ = std::move(scene.Value());
    auto ui = UiLayer::Create(r->fonts_);
    if (!ui) return R::Fail(ui.Error());
    r->ui_ = std::move(ui.Value());
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // One sample is the same as none and is stored as 0. With a driver maximum of 8, asking for 16
    // gives 8 and asking for 4 gives 4.
    r->wantedSamples_ = def.msaaSamples > 1 ? std::min(def.msaaSamples, static_cast<int>(maxSamples)) : 0;
    r->drawIntoWindow_ = def.drawIntoWindow;
    return r;
}

Renderer::~Renderer() = default;

Status Renderer::RestoreGl() {
    // Recorded before anything can fail, so BeginFrame makes one attempt per lost context instead
    // of repeating it every frame.
    generation_ = GlGeneration();
    // The frame targets follow in BeginFrame: their handles read empty now.
    auto scene = SceneRenderer::Create(sceneDef_);
    if (!scene) return Status::Fail("scene renderer: " + scene.Error());
    scene_ = std::move(scene.Value());
    if (Status ui = ui_->RestoreGl(); !ui) return ui;
    ++restores_;
    return Status::Success();
}

GLuint Renderer::DrawTarget() const {
    if (samples_ > 1) return msaaFbo_.Id();
    return IntoWindow() ? 0 : frameFbo_.Id();
}

void Renderer::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    drawn_ = false;
    // Starts again from the wanted count, since an earlier fallback may have left 0. It must be
    // set before IntoWindow() is asked, which reads it.
    samples_ = wantedSamples_;
    if (IntoWindow()) {
        // The window's own framebuffer is the frame: no targets of our own.
        samples_ = 0;
        // Assigning an empty handle deletes the old framebuffer, if its context still lives.
        frameFbo_ = GlFramebuffer();
        frameReady_ = true;
        return;
    }
    frameReady_ = true;
    // The resolved frame: a texture so screenshots and later effects can read it.
    frameFbo_ = MakeFramebuffer();
    frameColour_ = MakeTexture();
    frameDepth_ = MakeRenderbuffer();
    glBindTexture(GL_TEXTURE_2D, frameColour_.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, frameDepth_.Id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameColour_.Id(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, frameDepth_.Id());

    if (samples_ > 1) {
        msaaFbo_ = MakeFramebuffer();
        msaaColour_ = MakeRenderbuffer();
        msaaDepth_ = MakeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColour_.Id());
        // Size and colour format match the frame texture, because a resolving blit in GLES rejects
        // differing formats.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_.Id());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_.Id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColour_.Id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_.Id());
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Drivers without multisampled targets still get a frame, just without MSAA.
            msaaFbo_ = GlFramebuffer();
            // This also changes the route: DrawTarget now gives the frame target, or the window's
            // 0 when drawIntoWindow_ is set.
            samples_ = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::BeginFrame(int width, int height) {
    // A minimised window may report 0, which would make empty targets and a division by zero in
    // the aspect ratio.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (generation_ != GlGeneration()) {
        Status restored = RestoreGl();
        Log(restored ? "renderer: GL objects made anew on a new context"
                     : "renderer: cannot restore after the context was lost: " + restored.Error());
    }
    // The last test catches a lost context at an unchanged size: the handle then reads empty
    // although frameReady_ is still true. Drawing into the window has no such handle to test.
    if (width != width_ || height != height_ || !frameReady_ || (!IntoWindow() && !frameFbo_)) Resize(width, height);
    // Asked after Resize, which leaves framebuffer 0 bound and may have changed the sample count.
    glBindFramebuffer(GL_FRAMEBUFFER, DrawTarget());
    glViewport(0, 0, width_, height_);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::DrawScene(const Scene& scene, const CameraView& camera, const SceneLighting& lighting) {
    // The figures you see are the physical ones: dress them just before they are gathered (only a run
    // that draws pays for it).
    std::vector<Ref<RagdollComponent>> ragdolls(RagdollComponent::All().begin(), RagdollComponent::All().end());
    for (auto& ragdoll : ragdolls) {
        if (RagdollComponent* r = ragdoll.Get(); r && r->IsActiveAndEnabled()) r->UpdateVisuals();
    }
    scene_->Collect(scene);
    DrawCollected(camera, lighting);
}

void Renderer::DrawCollected(const CameraView& camera, const SceneLighting& lighting) {
    scene_->Draw(camera, lighting, width_, height_, DrawTarget());
}

void Renderer::EndFrame(bool present) {
    // The resolve must come before the window copy, which reads the frame texture. It also runs
    // when present is false, so the frame can still be read.
    if (samples_ > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_.Id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo_.Id());
        // Source and destination rectangles are equal, as a multisample resolve requires.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (present && !IntoWindow()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_.Id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    drawn_ = true;
}

CapturedImage Renderer::ReadFrame() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, IntoWindow() ? 0 : frameFbo_.Id());
    // Applies to the framebuffer bound just above, and GL_BACK is valid only for the window's own.
    // Read before swapping, since a swap may leave the back buffer undefined.
    if (IntoWindow()) glReadBuffer(GL_BACK);
    CapturedImage image = ReadFramebuffer(width_, height_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return image;
}

Status Renderer::SaveScreenshot(const std::string& path) {
    // Resize clears drawn_, so a new size refuses screenshots until the next EndFrame. The handle
    // test covers a context lost since then.
    if (!drawn_ || (!IntoWindow() && !frameFbo_)) return Status::Fail("no frame drawn yet");
    return WritePng(path, ReadFrame());
}

std::string Renderer::DriverInfo() const {
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        // glGetString returns null on error, and a std::string must not be built from null.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + " / " + text(GL_VERSION);
}

bool Renderer::SoftwareGl() const {
    std::string info = DriverInfo();
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader"}) {
        // A case-sensitive match anywhere in the text, so details around the rasteriser's name do
        // not matter.
        if (info.find(name) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine
