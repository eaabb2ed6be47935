#pragma once

#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/CameraView.h"
#include "engine/render/GlResources.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/UiLayer.h"
#include "engine/text/FontSet.h"

namespace engine {

class Scene;

/// How finely the 3D scene is drawn.
enum class SceneDetail {
    Auto,   ///< Light on software rasterisers (llvmpipe, softpipe, SwiftShader), else Full
    Full,   ///< SceneRendererDef's defaults
    Light,  ///< SceneRendererDef::Light(): a smaller, cheaper-filtered shadow map
};

/// How the renderer draws.
struct RendererDef {
    /// Multisample anti-aliasing samples (0 or 1: none; clamped to what the driver offers).
    int msaaSamples = 4;
    SceneDetail sceneDetail = SceneDetail::Auto;
    /// Without multisampling, draw straight into the window's framebuffer (which then needs a depth
    /// buffer): a software rasteriser saves a full-screen copy per frame. The frame is then read from
    /// the window's back buffer; the size passed to BeginFrame must be the window's drawable size.
    bool drawIntoWindow = false;
};

/// The frame: the 3D scene and the 2D layer drawn into an off-screen multisampled target, resolved
/// into a frame image (what screenshots read) and shown in the window's framebuffer. Create it with
/// a current GL 3.3 core or GLES 3.0 context; it must die while that context is still current. When
/// the context is lost (ForgetGlObjects), the next BeginFrame makes every GL object anew on the
/// current one and the frame goes on.
///
///     renderer->BeginFrame(w, h);
///     renderer->DrawScene(scene, camera, lighting);
///     UiLayer& ui = renderer->Ui(); ui.Begin(w, h, UiLayer::ScaleFor({w, h})); ... ui.End();
///     renderer->EndFrame();  // then swap the window
class Renderer {
public:
    static Result<std::unique_ptr<Renderer>> Create(const RendererDef& def = {});
    ~Renderer();

    /// Starts a frame of `width` x `height` pixels (resizes the targets when needed).
    void BeginFrame(int width, int height);
    /// Gathers the scene's ShapeRenderers and draws them from `camera`.
    void DrawScene(const Scene& scene, const CameraView& camera, const SceneLighting& lighting);
    /// Draws whatever the scene renderer holds (after Scenes().Add... by hand).
    void DrawCollected(const CameraView& camera, const SceneLighting& lighting);
    /// The 2D layer (draw between BeginFrame and EndFrame, after the scene).
    UiLayer& Ui() { return *ui_; }
    SceneRenderer& Scenes() { return *scene_; }
    FontSet& Fonts() { return fonts_; }

    /// Resolves the frame and copies it to the default framebuffer (0) for the window to show.
    void EndFrame(bool present = true);
    /// The last finished frame (after EndFrame).
    CapturedImage ReadFrame();
    /// Writes the last finished frame as a PNG.
    Status SaveScreenshot(const std::string& path);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Samples() const { return samples_; }
    /// The GL driver's renderer and version texts.
    std::string DriverInfo() const;
    /// Whether the driver rasterises on the CPU (where every pixel and texel read counts).
    bool SoftwareGl() const;
    /// Times the GL objects were made anew after a lost context (BeginFrame does it by itself).
    int Restores() const { return restores_; }

private:
    Renderer() = default;
    void Resize(int width, int height);
    /// Where the frame is drawn: the multisampled target, the frame target or the window's (0).
    GLuint DrawTarget() const;
    bool IntoWindow() const { return drawIntoWindow_ && samples_ <= 1; }
    /// Makes every GL object anew on the current context (the one they were made on is gone).
    Status RestoreGl();

    FontSet fonts_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiLayer> ui_;
    GlFramebuffer msaaFbo_, frameFbo_;
    GlRenderbuffer msaaColour_, msaaDepth_;
    GlTexture frameColour_;
    GlRenderbuffer frameDepth_;
    SceneRendererDef sceneDef_;
    unsigned generation_ = 0;
    int restores_ = 0;
    int samples_ = 0;
    int wantedSamples_ = 4;
    bool drawIntoWindow_ = false;
    bool drawn_ = false;
    bool frameReady_ =
        false;  ///< the targets for width_ x height_ exist  ///< a frame was finished since the targets were made
    int width_ = 0, height_ = 0;
};

}  // namespace engine
