#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Result.h"
#include "engine/render/GlResources.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextShaper.h"

namespace engine {

class FontSet;

/// A texture the UI can draw (an image, an icon, a video frame). Move-only.
struct UiTexture {
    GlTexture texture;
    int width = 0;
    int height = 0;
};

/// A filled rounded rectangle; `softness` blurs its edge (a drop shadow or a glow).
struct UiRectDef {
    glm::vec2 centre{0.0f};  ///< canvas units from the bottom-left
    glm::vec2 size{100.0f};
    glm::vec4 colour{1.0f};  ///< sRGB with opacity
    float radius = 0.0f;     ///< corner radius, canvas units
    float softness = 0.0f;   ///< edge blur width, canvas units (0: one pixel of anti-aliasing)
};

/// A textured rectangle, tinted, optionally with rounded corners.
struct UiImageDef {
    const UiTexture* texture = nullptr;
    glm::vec2 centre{0.0f};
    glm::vec2 size{100.0f};
    glm::vec4 colour{1.0f};
    float radius = 0.0f;
    glm::vec2 uvMin{0.0f, 0.0f};  ///< uv of the bottom-left corner (textures are stored top row first)
    glm::vec2 uvMax{1.0f, 1.0f};
};

/// A text: lines split at '\n', shaped for `language`, placed by `pivot` (0,0 bottom-left of the text
/// box, 0.5,0.5 its centre) at `position`.
struct UiTextDef {
    std::string text;
    glm::vec2 position{0.0f};
    glm::vec2 pivot{0.5f, 0.5f};
    float size = 48.0f;  ///< font size, canvas units
    glm::vec4 colour{1.0f};
    std::string language = "en";
    bool bold = true;
    /// A soft drop shadow under the letters (alpha 0: none).
    glm::vec4 shadowColour{0.0f, 0.0f, 0.0f, 0.35f};
    glm::vec2 shadowOffset{0.0f, -4.0f};
    float lineSpacing = 1.2f;
};

/// The 2D layer: rectangles, images, texts and particles in canvas units (a reference canvas of
/// 1080 x 1920 scaled to the screen), batched into few draws. Call Begin, the draws, End.
class UiLayer {
public:
    static Result<std::unique_ptr<UiLayer>> Create(FontSet& fonts);
    ~UiLayer();

    /// Starts a layer over a `width` x `height` pixel target with `scale` pixels per canvas unit.
    void Begin(int width, int height, float scale);
    /// The canvas size in canvas units (the screen divided by the scale).
    glm::vec2 CanvasSize() const;
    float Scale() const { return scale_; }

    void Rect(const UiRectDef& def);
    void Image(const UiImageDef& def);
    void Text(const UiTextDef& def);
    /// A soft round dot (particles, sparks).
    void Particle(glm::vec2 centre, float diameter, const glm::vec4& colour);
    /// A round-capped line from `a` to `b`, `width` wide (canvas units).
    void Line(glm::vec2 a, glm::vec2 b, float width, const glm::vec4& colour);
    /// A round-capped arc of a circle from angle `from` to `to` (radians, counter-clockwise from +x);
    /// a whole turn or more draws a ring.
    void Arc(glm::vec2 centre, float radius, float from, float to, float width, const glm::vec4& colour);
    /// Size of a text in canvas units (width of the widest line, height of all lines).
    glm::vec2 MeasureText(const UiTextDef& def);
    /// Makes the layer's GL objects anew on a new context (the old one was lost); the glyphs come back
    /// from the atlas's own copy.
    Status RestoreGl();
    /// Draws what is batched (End calls it; call it before drawing other GL over the layer).
    void Flush();
    void End();

    /// Pixels per canvas unit for a canvas written for `reference` on a `screen`: `match` 0 follows
    /// the width, 1 the height, in between a logarithmic blend.
    static float ScaleFor(glm::vec2 screen, glm::vec2 reference = {1080.0f, 1920.0f}, float match = 0.0f);
    /// A texture from RGBA8 pixels, top row first.
    static UiTexture MakeTexture(int width, int height, const unsigned char* rgba);
    /// Writes RGBA8 pixels (top row first) into a texture that changes every few frames (a video):
    /// the same storage when the size is unchanged, new storage otherwise; no mipmaps, linear filter.
    static void UpdateTexture(UiTexture& texture, int width, int height, const unsigned char* rgba);
    /// A texture from an image file (PNG, JPEG...).
    static Result<UiTexture> LoadTexture(const std::string& path);

private:
    struct Vertex {
        glm::vec2 position;  // pixels
        glm::vec2 uv;
        glm::vec4 colour;
        glm::vec2 local;   // pixels from the shape's centre, along its own axes
        glm::vec2 half;    // half size in pixels (an arc: its radius and half its width)
        glm::vec4 params;  // corner radius (an arc: cosine of its half span), mode, softness, (an arc: sine)
    };
    /// What a quad's pixels compute; each has a program of its own, so no pixel pays for another's
    /// texture reads or distance sums.
    enum Mode { kShape, kText, kImage, kArc, kModes };
    UiLayer(FontSet& fonts) : fonts_(fonts) {}
    void Quad(glm::vec2 centre, glm::vec2 half, glm::vec2 grow, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& colour,
              float radius, Mode mode, float softness, glm::vec2 axis = {1.0f, 0.0f});
    const ShapedText& Shaped(const std::string& line, const UiTextDef& def, int pixelSize);
    Status MakeGlObjects();
    void UseImage(GLuint texture);
    void UploadAtlas();

    FontSet& fonts_;
    GlyphAtlas atlas_{1024};
    struct Program {
        GlProgram program;
        GLint screen = -1, atlas = -1, image = -1;
    };
    Program programs_[kModes];
    GlVertexArray vao_;
    GlBuffer vbo_;
    GlTexture atlasTexture_;
    UiTexture white_;
    std::vector<Vertex> vertices_;
    GLuint boundImage_ = 0;
    int width_ = 1, height_ = 1;
    float scale_ = 1.0f;
    std::unordered_map<std::string, ShapedText> shapedCache_;
};

}  // namespace engine
