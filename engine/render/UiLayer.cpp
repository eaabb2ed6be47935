/*
 * Batches everything the UI draws into one vertex list and sends it to OpenGL in painter's order.
 * Begin sets the screen size and scale, the drawing calls turn canvas units into pixel quads of
 * six vertices, and Flush uploads them and draws one run per shader mode; End does the last Flush
 * and turns blending off. Shapes, lines, arcs and images carry their geometry in the vertices and
 * get their edges from distance functions in the fragment shader, while text samples a glyph
 * atlas. The mode travels in params.y of each vertex, so it ties together the quad, the program
 * that draws it and the MODE branch in the shader. A Flush also happens when the list is full or
 * when another image is needed.
 */
#include "engine/render/UiLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>

#include <stb_image.h>
#include <glm/geometric.hpp>

#include "engine/assets/AssetFS.h"
#include "engine/text/FontSet.h"

namespace engine {
namespace {

// Positions arrive in pixels with the origin at the bottom left and y upwards; main maps them to
// clip space. On a screen 800 wide, x = 600 becomes 600 / 800 * 2 - 1 = 0.5. The attribute
// locations must match the order of the attrs table in MakeGlObjects.
const char* kUiVertex = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec4 aParams;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
out vec2 vLocal;
out vec2 vHalf;
out vec4 vParams;
void main() {
    vUv = aUv;
    vColour = aColour;
    vLocal = aLocal;
    vHalf = aHalf;
    vParams = aParams;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One source, a program per mode (MODE is defined in front of it).
const char* kUiFragment = R"(in vec2 vUv;
in vec4 vColour;
in vec2 vLocal;
in vec2 vHalf;
in vec4 vParams;
uniform sampler2D uAtlas;
uniform sampler2D uImage;
out vec4 fragColour;
float RoundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
#if MODE == 1
    fragColour = vec4(vColour.rgb, vColour.a * texture(uAtlas, vUv).r);
#else
#if MODE == 3
    // The arc's middle lies along +x and it is symmetric about that axis: inside its span the distance
    // is the one to the circle, outside it the one to the nearer end.
    float len = length(vLocal);
    vec2 q = vec2(vLocal.x, abs(vLocal.y));
    float d = q.x >= len * vParams.x ? abs(len - vHalf.x) - vHalf.y
                                     : length(q - vHalf.x * vec2(vParams.x, vParams.w)) - vHalf.y;
#else
    float d = RoundBox(vLocal, vHalf, min(vParams.x, min(vHalf.x, vHalf.y)));
#endif
    float soft = max(vParams.z, 1.0);
    float cover = clamp(0.5 - d / soft, 0.0, 1.0);
#if MODE == 2
    vec4 base = texture(uImage, vUv) * vColour;
#else
    vec4 base = vColour;
#endif
    fragColour = vec4(base.rgb, base.a * cover);
#endif
}
)";

// Room for 8192 quads. It has to stay a multiple of 6, because Flush steps through the list by
// whole quads.
constexpr size_t kMaxVertices = 6 * 8192;

}  // namespace

// Needs a current OpenGL context. On failure the half-built layer is destroyed on return and the
// caller gets only the error.
Result<std::unique_ptr<UiLayer>> UiLayer::Create(FontSet& fonts) {
    using R = Result<std::unique_ptr<UiLayer>>;
    std::unique_ptr<UiLayer> ui(new UiLayer(fonts));
    if (Status made = ui->MakeGlObjects(); !made) return R::Fail(made.Error());
    ui->vertices_.reserve(kMaxVertices);
    return ui;
}

// Builds all the GL state the layer owns: programs, vertex layout, atlas texture and the white
// fallback image. Create and RestoreGl both come through here, so anything a new context needs
// again belongs in this method.
Status UiLayer::MakeGlObjects() {
    for (int mode = 0; mode < kModes; ++mode) {
        // The loop index becomes MODE, so programs_[mode] is the program for the quads whose
        // params.y holds that same number.
        std::string fragment = "#define MODE " + std::to_string(mode) + "\n" + kUiFragment;
        auto program = CompileProgram(kUiVertex, fragment.c_str());
        if (!program) return Status::Fail("ui program: " + program.Error());
        Program& p = programs_[mode];
        p.program = std::move(program.Value());
        p.screen = Uniform(p.program, "uScreen");
        p.atlas = Uniform(p.program, "uAtlas");
        p.image = Uniform(p.program, "uImage");
    }

    vao_ = MakeVertexArray();
    vbo_ = MakeBuffer();
    glBindVertexArray(vao_.Id());
    // glVertexAttribPointer records the buffer bound at that moment, so the vertex buffer must be
    // bound before the attributes are set up.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.Id());
    struct Attr {
        GLint size;
        size_t offset;
    };
    const Attr attrs[] = {{2, offsetof(Vertex, position)}, {2, offsetof(Vertex, uv)},   {4, offsetof(Vertex, colour)},
                          {2, offsetof(Vertex, local)},    {2, offsetof(Vertex, half)}, {4, offsetof(Vertex, params)}};
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attrs[i].size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(attrs[i].offset));
    }
    glBindVertexArray(0);

    // The atlas keeps its glyphs on the CPU side: a new context gets them all back in one upload.
    atlasTexture_ = engine::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, atlasTexture_.Id());
    // The atlas has one byte per pixel with no padding between rows. With the default alignment of
    // 4, a row length that is not a multiple of 4 would be read skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.Size(), atlas_.Size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas_.Pixels().data());
    atlas_.ClearDirty();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const unsigned char white[4] = {255, 255, 255, 255};
    white_ = MakeTexture(1, 1, white);
    return Status::Success();
}

// For use after the GL context was lost. Queued quads are dropped and the remembered image id is
// reset, since ids from the old context mean nothing in the new one; until an image is chosen,
// Flush falls back to the white texture. Textures held by callers are not reloaded here.
Status UiLayer::RestoreGl() {
    vertices_.clear();
    boundImage_ = 0;
    return MakeGlObjects();
}

UiLayer::~UiLayer() = default;

// Blends the width and height ratios in log space, so that twice as large and half as large cancel
// out. With a reference of 1080x1920 and a screen of 2160x1920, logW is 1 and logH is 0: match 0
// gives 2, match 1 gives 1 and match 0.5 gives about 1.41. Both sizes must be positive in both
// directions.
float UiLayer::ScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    float logW = std::log2(screen.x / reference.x), logH = std::log2(screen.y / reference.y);
    return std::exp2(logW + (logH - logW) * std::clamp(match, 0.0f, 1.0f));
}

UiTexture UiLayer::MakeTexture(int width, int height, const unsigned char* rgba) {
    UiTexture t{engine::MakeTexture(), width, height};
    glBindTexture(GL_TEXTURE_2D, t.texture.Id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// For pictures whose content changes: storage is allocated again only when the size changes,
// otherwise the pixels are overwritten in place. Quads already queued with this texture are drawn
// at the next Flush and so show the new pixels.
void UiLayer::UpdateTexture(UiTexture& t, int width, int height, const unsigned char* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return;
    // Must be worked out before the next line creates the texture, or a brand new one of matching
    // size would look as if it already had storage.
    const bool fresh = !t.texture || t.width != width || t.height != height;
    if (!t.texture) t.texture = engine::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, t.texture.Id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (fresh) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Only level 0 is uploaded here, so the filter must not ask for mipmaps; a texture without
        // its mip levels would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.width = width;
        t.height = height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
}

Result<UiTexture> UiLayer::LoadTexture(const std::string& path) {
    auto file = assets::ReadFile(path);
    if (!file) return Result<UiTexture>::Fail("cannot read image " + file.Error());
    // stb_image takes the length as an int, so a larger file must be refused before the cast
    // below.
    if (file.Value().size() > static_cast<std::size_t>(INT_MAX))
        return Result<UiTexture>::Fail("image " + path + " is too large");
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb_image return RGBA whatever the file holds, which is what MakeTexture
    // uploads; n receives the file's own channel count and is not used.
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.Value().data()),
                                                  static_cast<int>(file.Value().size()), &w, &h, &n, 4);
    if (!pixels) return Result<UiTexture>::Fail("cannot read image " + path + ": " + stbi_failure_reason());
    UiTexture t = MakeTexture(w, h, pixels);
    // glTexImage2D has already copied the pixels, so the decoded buffer can go.
    stbi_image_free(pixels);
    return t;
}

// Starts a frame and discards quads that were never flushed. Sizes are kept at 1 or more because
// the vertex shader divides by them, and a scale of zero or less becomes 1 because CanvasSize and
// MeasureText divide by it.
void UiLayer::Begin(int width, int height, float scale) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    scale_ = scale > 0.0f ? scale : 1.0f;
    vertices_.clear();
    boundImage_ = white_.texture.Id();
}

glm::vec2 UiLayer::CanvasSize() const {
    return {static_cast<float>(width_) / scale_, static_cast<float>(height_) / scale_};
}

// Queues one rectangle in pixels. `half` is the true shape that the shader measures against, while
// `grow` only enlarges the drawn area so that the soft edge outside the shape has pixels to land
// on. `axis` must be a unit vector and gives the direction of the quad's own x; `local` stays
// unrotated, so the distance function needs no knowledge of the turn.
void UiLayer::Quad(glm::vec2 centre, glm::vec2 half, glm::vec2 grow, glm::vec2 uv0, glm::vec2 uv1,
                   const glm::vec4& colour, float radius, Mode mode, float softness, glm::vec2 axis) {
    if (vertices_.size() + 6 > kMaxVertices) Flush();
    glm::vec2 outer = half + grow;
    glm::vec4 params(radius, static_cast<float>(mode), softness, 0.0f);
    const glm::vec2 across(-axis.y, axis.x);
    auto corner = [&](float sx, float sy) {
        glm::vec2 local(sx * outer.x, sy * outer.y);
        // Grown quads stretch the uv range with them so images stay put.
        glm::vec2 t((sx * outer.x / std::max(half.x, 1e-4f)) * 0.5f + 0.5f,
                    (sy * outer.y / std::max(half.y, 1e-4f)) * 0.5f + 0.5f);
        // With half.x = 10 and a grow of 1, t runs from -0.05 to 1.05, so uv0 and uv1 still fall
        // exactly on the true edges.
        glm::vec2 uv = uv0 + (uv1 - uv0) * t;
        return Vertex{centre + axis * local.x + across * local.y, uv, colour, local, half, params};
    };
    Vertex a = corner(-1, -1), b = corner(1, -1), c = corner(1, 1), d = corner(-1, 1);
    for (const Vertex& v : {a, b, c, a, c, d}) vertices_.push_back(v);
}

void UiLayer::Rect(const UiRectDef& def) {
    float soft = def.softness * scale_;
    glm::vec2 half = def.size * 0.5f * scale_;
    // The shader fades over `soft` pixels centred on the edge, so half of that lies outside the
    // shape; the extra pixel leaves room for the one-pixel smoothing that hard edges get.
    Quad(def.centre * scale_, half, glm::vec2(soft * 0.5f + 1.0f), {0, 0}, {1, 1}, def.colour, def.radius * scale_,
         kShape, soft);
}

void UiLayer::Line(glm::vec2 a, glm::vec2 b, float width, const glm::vec4& colour) {
    a *= scale_;
    b *= scale_;
    float w = width * scale_, length = glm::length(b - a);
    // A line of no length has no direction; any unit axis will do, since the result is then a
    // round dot of the line's width.
    glm::vec2 axis = length > 1e-4f ? (b - a) / length : glm::vec2(1.0f, 0.0f);
    // A stadium along the line's own axes.
    Quad((a + b) * 0.5f, glm::vec2(length * 0.5f + w * 0.5f, w * 0.5f), glm::vec2(1.0f), {0, 0}, {1, 1}, colour,
         w * 0.5f, kShape, 0.0f, axis);
}

// Draws a ring segment with round ends. Swapping `from` and `to` gives the same arc, because only
// their middle and half their distance are used. A range of a full turn or more is cut to a
// half-span of pi, whose cosine of -1 makes the shader treat the whole circle as inside the span.
void UiLayer::Arc(glm::vec2 centre, float radius, float from, float to, float width, const glm::vec4& colour) {
    float r = radius * scale_, hw = width * 0.5f * scale_;
    float mid = 0.5f * (from + to), span = std::min(0.5f * std::abs(to - from), 3.14159265f);
    if (vertices_.size() + 6 > kMaxVertices) Flush();
    // The quad covers the whole circle, turned so the arc's middle lies along its +x.
    glm::vec2 axis(std::cos(mid), std::sin(mid)), across(-axis.y, axis.x);
    float extent = r + hw + 1.0f;
    // Here the shader reads params.x and params.w as the cosine and sine of the half-span, and
    // `half` as radius and half width, not as a box.
    glm::vec4 params(std::cos(span), static_cast<float>(kArc), 0.0f, std::sin(span));
    auto corner = [&](float sx, float sy) {
        glm::vec2 local(sx * extent, sy * extent);
        return Vertex{centre * scale_ + axis * local.x + across * local.y, {}, colour, local, {r, hw}, params};
    };
    Vertex a = corner(-1, -1), b = corner(1, -1), c = corner(1, 1), d = corner(-1, 1);
    for (const Vertex& v : {a, b, c, a, c, d}) vertices_.push_back(v);
}

// A soft round dot that fades to nothing at the given diameter. For 100, the box is 55 wide, so
// its edge is at 27.5, and the fade of 45 reaches 22.5 further, ending at 50. The oversized radius
// is cut to half the box in the shader, which makes it a circle.
void UiLayer::Particle(glm::vec2 centre, float diameter, const glm::vec4& colour) {
    Rect({.centre = centre,
          .size = glm::vec2(diameter * 0.55f),
          .colour = colour,
          .radius = diameter,
          .softness = diameter * 0.45f});
}

// One draw call can sample only one image, so quads queued for the previous one must go out before
// the switch. Shapes and text never sample it and can share a batch with any image.
void UiLayer::UseImage(GLuint texture) {
    if (texture == boundImage_) return;
    Flush();
    boundImage_ = texture;
}

// Only the texture's id is remembered, so the texture must stay alive until the batch is flushed.
// A missing or empty texture draws nothing.
void UiLayer::Image(const UiImageDef& def) {
    if (!def.texture || !def.texture->texture) return;
    UseImage(def.texture->texture.Id());
    // Textures are stored top row first: flip v so uvMin is the bottom of the image.
    glm::vec2 uv0(def.uvMin.x, 1.0f - def.uvMin.y), uv1(def.uvMax.x, 1.0f - def.uvMax.y);
    Quad(def.centre * scale_, def.size * 0.5f * scale_, glm::vec2(1.0f), uv0, uv1, def.colour, def.radius * scale_,
         kImage, 0.0f);
}

// Shaping is cached per language, weight, pixel size and line, so unchanged texts are shaped once.
// The returned reference is valid only until a later call clears the cache; callers use it up
// before asking for the next line.
const ShapedText& UiLayer::Shaped(const std::string& line, const UiTextDef& def, int pixelSize) {
    std::string key = def.language + (def.bold ? "|b|" : "|r|") + std::to_string(pixelSize) + "|" + line;
    if (auto it = shapedCache_.find(key); it != shapedCache_.end()) return it->second;
    // Texts that keep changing, such as counters, would otherwise grow the cache without end.
    if (shapedCache_.size() > 512) shapedCache_.clear();
    return shapedCache_[key] =
               ShapeText(fonts_, {.text = line, .language = def.language, .pixelSize = pixelSize, .bold = def.bold});
}

namespace {
// Splits at newlines and returns at least one line, so callers can use size() - 1. A newline at
// the very end adds no line: "a\n" gives one, "a\n\n" gives two.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.empty()) lines.emplace_back();
    return lines;
}
}  // namespace

// Returns the size in canvas units. Shaping happens at the rounded pixel size that Text also uses,
// so both see the same widths. At size 20 with lineSpacing 1.2, two lines are 24 + 23 = 47 high.
glm::vec2 UiLayer::MeasureText(const UiTextDef& def) {
    int px = std::max(1, static_cast<int>(std::lround(def.size * scale_)));
    std::vector<std::string> lines = Lines(def.text);
    float width = 0.0f;
    for (const std::string& line : lines) width = std::max(width, Shaped(line, def, px).width);
    float lineHeight = def.size * def.lineSpacing;
    return {width / scale_, lineHeight * static_cast<float>(lines.size() - 1) + def.size * 1.15f};
}

void UiLayer::Text(const UiTextDef& def) {
    if (def.text.empty() || def.colour.a <= 0.0f) return;
    int px = std::max(1, static_cast<int>(std::lround(def.size * scale_)));
    std::vector<std::string> lines = Lines(def.text);
    glm::vec2 box = MeasureText(def) * scale_;
    glm::vec2 origin = def.position * scale_ - def.pivot * box;  // bottom-left of the box, pixels
    float lineHeight = def.size * def.lineSpacing * scale_;
    float pxSize = static_cast<float>(px);
    float inv = 1.0f / static_cast<float>(atlas_.Size());
    // A full atlas starts over (rare: 1024 squared holds the game's texts many times); glyphs batched
    // before that in the same frame then show wrong for one frame.

    for (int pass = (def.shadowColour.a > 0.0f ? 0 : 1); pass < 2; ++pass) {
        glm::vec2 shift = pass == 0 ? def.shadowOffset * scale_ : glm::vec2(0.0f);
        // The shadow's alpha is multiplied by the text's, so both fade out together.
        const glm::vec4& colour =
            pass == 0 ? glm::vec4(glm::vec3(def.shadowColour), def.shadowColour.a * def.colour.a) : def.colour;
        for (size_t i = 0; i < lines.size(); ++i) {
            const ShapedText& shaped = Shaped(lines[i], def, px);
            // Each line is centred in the box by the pivot's x; baselines sit at 0.8 of the em.
            float x0 = origin.x + (box.x - shaped.width) * def.pivot.x;
            // For one line of size 20 at scale 1, the box is 23 high and the baseline lies 19
            // below its top, leaving 4 for descenders.
            float baseline = origin.y + box.y - pxSize * 0.95f - lineHeight * static_cast<float>(i);
            for (const ShapedGlyph& g : shaped.glyphs) {
                const AtlasGlyph& a = atlas_.Get(fonts_, g.face, g.glyph, px);
                // Glyphs without pixels, such as spaces, need no quad; the positions of the others
                // already include their advance.
                if (a.width == 0) continue;
                glm::vec2 size(static_cast<float>(a.width), static_cast<float>(a.height));
                // Snapping to whole pixels lines the atlas texels up with the screen; a fractional
                // position would blur the glyphs through linear filtering.
                glm::vec2 topLeft(std::round(x0 + g.x) + static_cast<float>(a.left),
                                  std::round(baseline + g.y) + static_cast<float>(a.top));
                glm::vec2 centre = topLeft + glm::vec2(size.x * 0.5f, -size.y * 0.5f) + shift;
                // Atlas rows run downwards while the screen's y runs upwards, so the quad's bottom
                // corner takes the larger v.
                glm::vec2 uv0(static_cast<float>(a.x) * inv, static_cast<float>(a.y + a.height) * inv);
                glm::vec2 uv1(static_cast<float>(a.x + a.width) * inv, static_cast<float>(a.y) * inv);
                if (vertices_.size() + 6 > kMaxVertices) Flush();
                glm::vec2 half = size * 0.5f;
                glm::vec4 params(0.0f, static_cast<float>(kText), 0.0f, 0.0f);
                Vertex v0{centre + glm::vec2(-half.x, -half.y), uv0, colour, {}, half, params};
                Vertex v1{centre + glm::vec2(half.x, -half.y), {uv1.x, uv0.y}, colour, {}, half, params};
                Vertex v2{centre + glm::vec2(half.x, half.y), uv1, colour, {}, half, params};
                Vertex v3{centre + glm::vec2(-half.x, half.y), {uv0.x, uv1.y}, colour, {}, half, params};
                for (const Vertex& v : {v0, v1, v2, v0, v2, v3}) vertices_.push_back(v);
            }
        }
    }
}

void UiLayer::UploadAtlas() {
    if (!atlas_.Dirty()) return;
    glBindTexture(GL_TEXTURE_2D, atlasTexture_.Id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas_.Size(), atlas_.Size(), GL_RED, GL_UNSIGNED_BYTE,
                    atlas_.Pixels().data());
    atlas_.ClearDirty();
}

// Sends the queued quads and empties the list, keeping its capacity. It sets the GL state it needs
// each time, as other rendering may have run in between, and leaves depth testing and culling off.
void UiLayer::Flush() {
    if (vertices_.empty()) return;
    // Has to come before the draw calls, as the queued text may use glyphs added since the last
    // upload. It also rebinds a texture on the active unit, so the two units are bound after it.
    UploadAtlas();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that the target's alpha builds up as coverage; using the
    // colour factors would multiply the source alpha by itself.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, boundImage_ ? boundImage_ : white_.texture.Id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_.Id());
    glBindVertexArray(vao_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.Id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    // Runs of quads of one mode, in the order they were drawn (blending keeps painter's order).
    int current = -1;
    for (size_t first = 0; first < vertices_.size();) {
        int mode = std::clamp(static_cast<int>(vertices_[first].params.y + 0.5f), 0, kModes - 1);
        size_t end = first + 6;
        while (end < vertices_.size() && static_cast<int>(vertices_[end].params.y + 0.5f) == mode) end += 6;
        // Uniforms belong to a program, so the screen size and texture units are set again at each
        // switch.
        if (mode != current) {
            const Program& p = programs_[mode];
            glUseProgram(p.program.Id());
            glUniform2f(p.screen, static_cast<float>(width_), static_cast<float>(height_));
            glUniform1i(p.atlas, 0);
            glUniform1i(p.image, 1);
            current = mode;
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
        first = end;
    }
    glBindVertexArray(0);
    vertices_.clear();
}

void UiLayer::End() {
    Flush();
    glDisable(GL_BLEND);
}

}  // namespace engine
