#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/ShapeMeshes.h"

namespace engine {
namespace {

// The filmic curve followed by the display's gamma, pow(Filmic(1.1 x), 1 / 2.2), as one rational
// function of sqrt(x): within 0.2 of a level of 255 of the two, without a pow per channel.
const char* kTone = R"(vec3 Tone(vec3 x) {
    vec3 y = max(x * 1.1, 0.0);
    vec3 n = 0.68356809 + y * (19.41006027 + y * (13.30975995 + y * 0.47585881));
    vec3 d = 1.0 + y * (10.06880269 + y * (22.42879924 + y * 3.92846835));
    return min(sqrt(y) * n / d, 1.0);
}
)";

// The vertex inputs of every solid: its unit mesh's vertex, then its instance (the model matrix by
// columns, colour and shininess, the capsule's stretch), and where they put the vertex and its normal.
const char* kSolidInputs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aCap;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColour;
layout(location = 8) in float iStretch;
mat4 Model() { return mat4(iM0, iM1, iM2, iM3); }
vec4 WorldPosition(mat4 model) { return model * vec4(aPos + vec3(0.0, aCap * iStretch, 0.0), 1.0); }
// The model is a rotation times a scale, so its inverse transpose is the model divided by the squared
// scales: no matrix inverse per vertex.
vec3 WorldNormal(mat4 model) {
    return mat3(model) * (aNormal / vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz)));
}
)";

const char* kLitVertex = R"(uniform mat4 uViewProj;
uniform mat4 uLightViewProj;  // to the shadow map's texture coordinates and depth (orthographic)
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec3 vLight;
void main() {
    mat4 model = Model();
    vec4 world = WorldPosition(model);
    vWorld = world.xyz;
    vNormal = WorldNormal(model);
    vColour = iColour;
    vLight = (uLightViewProj * world).xyz;
    gl_Position = uViewProj * world;
}
)";

// The key light, the ambient, the rim and the fog, as both ways of lighting a solid take them.
const char* kLighting = R"(uniform vec3 uCameraPos;
uniform vec3 uKeyDir;  // unit length
uniform vec3 uKeyColour;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uRim;
uniform float uShadowStrength;
uniform vec3 uFogColour;
uniform float uFogStart;
uniform float uFogEnd;
)";

// The key light's shadow at `c` (map coordinates and biased depth): 1 lit, 0 shadowed. No bounds test:
// the map's outermost texels are never drawn (far, so lit), edge clamping carries them outwards, and
// the compare clamps the depth to the map's range.
const char* kShadowLookup = R"(uniform sampler2DShadow uShadow;
uniform float uShadowTexel;
float Shadow(vec3 c) {
    float t = uShadowTexel * 1.5;
#if SHADOW_TAPS >= 4
    // 2 x 2 taps of hardware-filtered (bilinear) compares, spread apart: a soft penumbra of about
    // four texels at a quarter of the cost of a wide kernel.
    float sum = 0.0;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            sum += texture(uShadow, vec3(c.xy + (vec2(x, y) - 0.5) * t, c.z));
    return sum / 4.0;
#else
    // Two filtered taps on a diagonal: nearly the same penumbra for half the texel reads (software GL).
    return 0.5 * (texture(uShadow, vec3(c.xy + vec2(-0.5, 0.25) * t, c.z)) + texture(uShadow, vec3(c.xy + vec2(0.5, -0.25) * t, c.z)));
#endif
}
)";

// The depth bias of the shadow compare: larger where the light grazes the surface.
const char* kShadowBias = R"(float ShadowBias(float ndl) { return mix(0.0015, 0.004, 1.0 - clamp(ndl, 0.0, 1.0)); }
)";

const char* kLitFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec3 vLight;
out vec4 fragColour;

void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorld);
    if (dot(n, v) < 0.0) n = -n;  // the inside of an open or clipped solid
    vec3 l = uKeyDir;  // normalised once on the CPU
    float ndl = dot(n, l);
    // Wrapped diffuse keeps the terminator soft, as on a small painted figure.
    float diffuse = clamp((ndl + 0.25) / 1.25, 0.0, 1.0);
    float lit = mix(1.0 - uShadowStrength, 1.0, Shadow(vec3(vLight.xy, vLight.z - ShadowBias(ndl))));
    lit = min(lit, mix(1.0 - uShadowStrength * 0.6, 1.0, smoothstep(-0.1, 0.2, ndl)));
    vec3 albedo = vColour.rgb;
    float shininess = vColour.a;
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 h = normalize(l + v);
    float spec = pow(max(dot(n, h), 0.0), mix(6.0, 90.0, shininess)) * shininess * 0.55;
    float edge = 1.0 - max(dot(n, v), 0.0);
    float rim = edge * edge * edge;
    vec3 colour = albedo * (ambient + uKeyColour * diffuse * lit) + uKeyColour * spec * lit
                + uRim * rim * (0.35 + 0.65 * lit);
    float fog = smoothstep(uFogStart, uFogEnd, length(uCameraPos - vWorld));
    colour = mix(colour, uFogColour, fog);
    fragColour = vec4(Tone(colour), 1.0);
}
)";

// Big matt solids of a stage (floors, walls) on a software rasteriser, where each shaded pixel costs
// CPU time: lit per vertex on a grid fine enough for the slow changes of a flat face (rim, fog, the
// faint highlight), the shadow alone per pixel. The colour is affine in the light the shadow leaves,
// so each vertex carries it toned at both ends and a pixel blends the two.
const char* kPlainVertex = R"(uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vShadowed;  // toned, in the full shadow
out vec3 vLit;       // toned, in the light
out vec2 vShadowToBlend;
out vec3 vLight;
void main() {
    mat4 model = Model();
    vec4 world = WorldPosition(model);
    vec3 n = normalize(WorldNormal(model));
    vec3 toEye = uCameraPos - world.xyz;
    float d = length(toEye);
    vec3 v = toEye / d;
    vec3 l = uKeyDir;
    float ndl = dot(n, l);
    float diffuse = clamp((ndl + 0.25) / 1.25, 0.0, 1.0);
    float shininess = iColour.a;
    vec3 h = normalize(l + v);
    float spec = pow(max(dot(n, h), 0.0), mix(6.0, 90.0, shininess)) * shininess * 0.55;
    float edge = 1.0 - max(dot(n, v), 0.0);
    vec3 rim = uRim * (edge * edge * edge);
    // colour(lit) = dark + lit * keyed, then fogged.
    vec3 dark = iColour.rgb * mix(uGround, uSky, n.y * 0.5 + 0.5) + rim * 0.35;
    vec3 keyed = uKeyColour * (iColour.rgb * diffuse + spec) + rim * 0.65;
    float fog = smoothstep(uFogStart, uFogEnd, d);
    float hi = mix(1.0 - uShadowStrength * 0.6, 1.0, smoothstep(-0.1, 0.2, ndl));
    float lo = min(1.0 - uShadowStrength, hi);
    vShadowed = Tone(mix(dark + lo * keyed, uFogColour, fog));
    vLit = Tone(mix(dark + hi * keyed, uFogColour, fog));
    // lit = min(mix(1 - strength, 1, shadow), hi), as a blend from lo to hi.
    float span = hi - lo;
    vShadowToBlend = span > 1e-4 ? vec2(uShadowStrength, 1.0 - uShadowStrength - lo) / span : vec2(0.0, 1.0);
    vLight = (uLightViewProj * world).xyz - vec3(0.0, 0.0, ShadowBias(ndl));
    gl_Position = uViewProj * world;
}
)";

const char* kPlainFragment = R"(in vec3 vShadowed;
in vec3 vLit;
in vec2 vShadowToBlend;
in vec3 vLight;
out vec4 fragColour;
void main() {
#if RECEIVES_SHADOW
    float blend = clamp(Shadow(vLight) * vShadowToBlend.x + vShadowToBlend.y, 0.0, 1.0);
    fragColour = vec4(mix(vShadowed, vLit, blend), 1.0);
#else
    fragColour = vec4(vLit, 1.0);  // wholly outside the shadow map: lit
#endif
}
)";

const char* kDepthVertex = R"(uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * WorldPosition(Model()); }
)";

// The shadow framebuffer has no colour attachment; depth is written by the fixed pipeline, so
// there is nothing to output.
const char* kDepthFragment = R"(void main() {}
)";

// A full-screen triangle with a vertical gradient, drawn behind everything.
const char* kBackdropVertex = R"(out float vHeight;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kBackdropFragment = R"(in float vHeight;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColour;
void main() {
    vec3 c = mix(uHorizon, uTop, smoothstep(0.15, 1.0, vHeight));
    fragColour = vec4(Tone(c), 1.0);
}
)";

// Position k must hold the kind whose enum value is k: meshes and batches are built by position
// here, while Add and the lit pass index by the enum value.
constexpr ShapeKind kKindList[5] = {ShapeKind::Box, ShapeKind::Sphere, ShapeKind::Capsule, ShapeKind::Cylinder,
                                    ShapeKind::Cone};
// Segments around a round solid per detail level, and the largest on-screen radius (pixels) each
// serves: the silhouette then strays from the true circle by under half a pixel.
constexpr int kSlices[3] = {32, 20, 12};
// For n segments the silhouette strays by radius * (1 - cos(pi / n)): 20 segments at 40 px give
// about 0.49 px, and 12 at 14 px about 0.48 px. Draw compares from index 1 on, so detail 0 takes
// everything larger.
constexpr float kDetailRadiusPx[3] = {1e9f, 40.0f, 14.0f};

// The six planes (inside: dot >= 0) of a clip-space box seen through `m`.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
    // glm stores columns, so the transpose makes t[i] row i of the matrix. Clip space keeps -w <=
    // x <= w, and likewise for y and z, so each plane is the w row plus or minus another row.
    glm::mat4 t = glm::transpose(m);
    std::array<glm::vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // Dividing by the normal's length turns the plane equation into a signed distance in world
    // units, which SphereInside compares directly with a radius.
    for (glm::vec4& plane : p) plane /= glm::length(glm::vec3(plane));
    return p;
}

// The winding of a solid's outside on screen through `viewProj`. The meshes wind counter-clockwise
// seen from outside; a projection whose determinant is positive (the camera's left-handed one)
// mirrors that, a right-handed one keeps it.
GLenum FrontFace(const glm::mat4& viewProj) { return glm::determinant(viewProj) > 0.0f ? GL_CW : GL_CCW; }

// A box drawn lit per vertex: big (its largest extent, metres) and matt (shininess), so that no
// highlight is narrower than its cells.
constexpr float kPlainMinExtent = 1.0f;
constexpr float kPlainMaxShininess = 0.3f;
// The longest cell (metres) across which the rim's and the fog's change over a floor seen at a
// glancing angle stays within a level of 255 when carried from vertex to vertex; at most this many
// cells along an axis (a 40 m floor).
constexpr float kPlainCellMetres = 1.25f;
constexpr int kPlainMaxCells = 32;

// Cells along one axis of `extent` metres: a power of two, so few grids serve every stage.
int PlainCells(float extent) {
    int cells = 1;
    while (cells < kPlainMaxCells && extent > static_cast<float>(cells) * kPlainCellMetres) cells *= 2;
    return cells;
}

// Whether a shadow lookup on the unit box placed by `model` may read anything but "lit": no plane of
// the light box's four sides and near plane has all eight corners more than `margin` (the taps'
// reach, metres) outside it. Past the far plane the compare clamps the depth to the map's far end, so
// a caster still shadows what lies beyond.
bool MayBeShadowed(const std::array<glm::vec4, 6>& lightPlanes, const glm::mat4& model, float margin) {
    std::array<glm::vec3, 8> corners{};
    for (int c = 0; c < 8; ++c)
        corners[static_cast<size_t>(c)] =
            glm::vec3(model * glm::vec4((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f, 1.0f));
    for (size_t i = 0; i < 5; ++i) {
        const glm::vec4& p = lightPlanes[i];
        if (std::all_of(corners.begin(), corners.end(),
                        [&](const glm::vec3& c) { return glm::dot(glm::vec3(p), c) + p.w < -margin; }))
            return false;
    }
    return true;
}

// Rejects a sphere only when it lies wholly behind one plane. One near a corner of the frustum may
// pass although it is outside, which costs a draw but never drops something visible.
bool SphereInside(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius) {
    for (const glm::vec4& p : planes) {
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    }
    return true;
}

}  // namespace

SceneRenderer::LitUniforms SceneRenderer::FindLitUniforms(const GlProgram& p) {
    // A name the program does not use reads -1, which glUniform* passes over.
    return {
        Uniform(p, "uViewProj"),  Uniform(p, "uLightViewProj"), Uniform(p, "uCameraPos"),      Uniform(p, "uKeyDir"),
        Uniform(p, "uKeyColour"), Uniform(p, "uSky"),           Uniform(p, "uGround"),         Uniform(p, "uRim"),
        Uniform(p, "uShadow"),    Uniform(p, "uShadowTexel"),   Uniform(p, "uShadowStrength"), Uniform(p, "uFogColour"),
        Uniform(p, "uFogStart"),  Uniform(p, "uFogEnd")};
}

Result<std::unique_ptr<SceneRenderer>> SceneRenderer::Create(const SceneRendererDef& def) {
    using R = Result<std::unique_ptr<SceneRenderer>>;
    std::unique_ptr<SceneRenderer> r(new SceneRenderer());
    r->shadowSize_ = std::clamp(def.shadowMapSize, 128, 4096);
    const std::string taps = "#define SHADOW_TAPS " + std::to_string(def.shadowTaps) + "\n";
    std::string fragment = taps + kTone + kShadowBias + kShadowLookup + kLighting + kLitFragment;
    auto lit = CompileProgram((std::string(kSolidInputs) + kLitVertex).c_str(), fragment.c_str());
    if (!lit) return R::Fail("lit program: " + lit.Error());
    auto depth = CompileProgram((std::string(kSolidInputs) + kDepthVertex).c_str(), kDepthFragment);
    if (!depth) return R::Fail("depth program: " + depth.Error());
    auto backdrop = CompileProgram(kBackdropVertex, (std::string(kTone) + kBackdropFragment).c_str());
    if (!backdrop) return R::Fail("backdrop program: " + backdrop.Error());
    r->lit_ = std::move(lit.Value());
    r->depth_ = std::move(depth.Value());
    r->backdrop_ = std::move(backdrop.Value());
    r->litU_ = FindLitUniforms(r->lit_);
    r->plainStage_ = def.plainStage;
    if (r->plainStage_) {
        const std::string vertex = std::string(kSolidInputs) + kTone + kShadowBias + kLighting + kPlainVertex;
        for (int receives = 0; receives < 2; ++receives) {
            std::string plainFragment =
                taps + "#define RECEIVES_SHADOW " + std::to_string(receives) + "\n" + kShadowLookup + kPlainFragment;
            auto plain = CompileProgram(vertex.c_str(), plainFragment.c_str());
            if (!plain) return R::Fail("plain stage program: " + plain.Error());
            r->plain_[static_cast<size_t>(receives)] = std::move(plain.Value());
            r->plainU_[static_cast<size_t>(receives)] = FindLitUniforms(r->plain_[static_cast<size_t>(receives)]);
        }
    }

    r->depthLightViewProj_ = Uniform(r->depth_, "uLightViewProj");
    r->backTop_ = Uniform(r->backdrop_, "uTop");
    r->backHorizon_ = Uniform(r->backdrop_, "uHorizon");

    for (int k = 0; k < kKinds; ++k) {
        for (int d = 0; d < kDetails; ++d) {
            Mesh& m = r->meshes_[static_cast<size_t>(k)][static_cast<size_t>(d)];
            m = Upload(MakeShapeMesh(kKindList[k], kSlices[d]));
            r->MakeBatch(r->batches_[static_cast<size_t>(k)][static_cast<size_t>(d)], m);
        }
        r->shadowMeshes_[static_cast<size_t>(k)] = Upload(MakeShapeMesh(kKindList[k], def.shadowSlices));
        r->MakeBatch(r->shadowBatches_[static_cast<size_t>(k)], r->shadowMeshes_[static_cast<size_t>(k)]);
    }
    glBindVertexArray(0);
    r->emptyVao_ = MakeVertexArray();

    r->shadowMap_ = MakeTexture();
    glBindTexture(GL_TEXTURE_2D, r->shadowMap_.Id());
    // 16 bits over the light box's depth are a few tenths of a millimetre, far below the bias, and half
    // the memory a software rasteriser writes and filters. GLES takes a sized depth format only with its
    // own type.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, r->shadowSize_, r->shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    r->shadowFbo_ = MakeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, r->shadowFbo_.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, r->shadowMap_.Id(), 0);
    const GLenum none = GL_NONE;  // glDrawBuffer is desktop only; glDrawBuffers serves both
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) return R::Fail("shadow framebuffer incomplete");
    return r;
}

// Copies the mesh into static GPU buffers. The indices are 32-bit, matching the GL_UNSIGNED_INT in
// Submit.
SceneRenderer::Mesh SceneRenderer::Upload(const ShapeMesh& mesh) {
    Mesh m;
    m.vertices = MakeBuffer();
    m.indices = MakeBuffer();
    m.indexCount = static_cast<GLsizei>(mesh.indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices.Id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(ShapeVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The element buffer binding belongs to the bound vertex array: bind it as a plain buffer to fill it.
    glBindVertexArray(0);
    glBindBuffer(GL_COPY_WRITE_BUFFER, m.indices.Id());
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return m;
}

// Records the whole input layout in the batch's vertex array, so Submit only has to bind that.
// Per-vertex data comes from the shared mesh, per-instance data from the batch's own buffer, which
// stays empty until Submit fills it.
void SceneRenderer::MakeBatch(Batch& b, const Mesh& mesh) {
    b.vao = MakeVertexArray();
    b.instances = MakeBuffer();
    b.indexCount = mesh.indexCount;
    glBindVertexArray(b.vao.Id());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices.Id());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<void*>(offsetof(ShapeVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<void*>(offsetof(ShapeVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<void*>(offsetof(ShapeVertex, cap)));
    // The index buffer binding is stored in the vertex array, so this has to happen while b.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.Id());
    // glVertexAttribPointer captures the array buffer bound at the time of the call. From here on
    // the attributes read the instance buffer, so they must stay below this line.
    glBindBuffer(GL_ARRAY_BUFFER, b.instances.Id());
    // A mat4 attribute occupies four locations, one vec4 column each: column c goes to location 3
    // + c at c * 16 bytes into the model. The divisor of 1 advances it once per instance instead
    // of once per vertex.
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(ShapeInstance),
                              reinterpret_cast<void*>(offsetof(ShapeInstance, model) + c * sizeof(glm::vec4)));
        glVertexAttribDivisor(3 + c, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(ShapeInstance),
                          reinterpret_cast<void*>(offsetof(ShapeInstance, colourShininess)));
    glVertexAttribDivisor(7, 1);
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, sizeof(ShapeInstance),
                          reinterpret_cast<void*>(offsetof(ShapeInstance, capsuleStretch)));
    glVertexAttribDivisor(8, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SceneRenderer::Clear() {
    for (auto& list : solids_) list.clear();
}

// Counts the gathered solids before any culling; the ground disc is not among them, because Draw
// removes it again.
int SceneRenderer::InstanceCount() const {
    size_t n = 0;
    for (const auto& list : solids_) n += list.size();
    return static_cast<int>(n);
}

void SceneRenderer::Add(ShapeKind kind, const ShapeInstance& instance, bool castShadow) {
    solids_[static_cast<size_t>(kind)].push_back({instance, castShadow});
}

// Starts by clearing, so solids added by hand for the same frame must be added after this call.
void SceneRenderer::Collect(const Scene& scene) {
    Clear();
    for (Component* c : scene.LiveComponents()) {
        auto* shape = dynamic_cast<ShapeRenderer*>(c);
        if (!shape || !shape->IsActiveAndEnabled()) continue;
        ShapeScale s = ScaleForShape(shape->kind, shape->size);
        ShapeInstance inst;
        // The rightmost factor acts first: the unit mesh is sized, turned about its own centre,
        // shifted by the offset and only then placed by the object's world matrix.
        inst.model = shape->WorldMatrix() * glm::translate(glm::mat4(1.0f), shape->offset) *
                     glm::mat4_cast(shape->rotation) * glm::scale(glm::mat4(1.0f), s.scale);
        inst.colourShininess = glm::vec4(shape->colour, shape->shininess);
        // The stretch is kept out of the matrix because scaling the length there would flatten or
        // elongate the round ends.
        inst.capsuleStretch = s.capsuleStretch;
        Add(shape->kind, inst, shape->castShadow);
    }
}

// Uploads the batch's instances and draws them in one call. The caller must already have bound the
// program and set its uniforms; an empty batch makes no GL calls.
void SceneRenderer::Submit(Batch& b) {
    if (b.list.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, b.instances.Id());
    // Orphan and refill: the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.list.size() * sizeof(ShapeInstance)), b.list.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(b.vao.Id());
    glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.list.size()));
}

SceneRenderer::PlainGrid& SceneRenderer::PlainGridFor(const glm::ivec3& cells) {
    auto [found, made] = plainGrids_.try_emplace(cells.x | (cells.y << 8) | (cells.z << 16));
    PlainGrid& grid = found->second;
    if (made) {
        grid.mesh = Upload(MakeBoxGridMesh(cells));
        for (Batch& b : grid.batches) MakeBatch(b, grid.mesh);
    }
    return grid;
}

// Front to back, so the depth test spares the shading of what is hidden.
void SceneRenderer::SortFrontToBack(Batch& b) {
    if (b.list.size() < 2) return;
    order_.resize(b.list.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t c) { return b.depth[a] < b.depth[c]; });
    sorted_.clear();
    for (size_t i : order_) sorted_.push_back(b.list[i]);
    b.list.swap(sorted_);
}

void SceneRenderer::Draw(const CameraView& camera, const SceneLighting& lighting, int width, int height,
                         GLuint targetFramebuffer) {
    if (lighting.drawGround) {
        ShapeInstance ground;
        ground.model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.01f, 0.0f)) *
                       glm::scale(glm::mat4(1.0f), glm::vec3(80.0f, 0.02f, 80.0f));
        ground.colourShininess = glm::vec4(lighting.groundColour, 0.05f);
        Add(ShapeKind::Cylinder, ground, false);
    }

    // Light space: an orthographic box around the fight area, seen from the key light.
    glm::vec3 keyDir = glm::normalize(lighting.keyDirection);
    float r = lighting.shadowRadius;
    glm::vec3 up = std::abs(keyDir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAt(lighting.shadowCentre + keyDir * (2.0f * r), lighting.shadowCentre, up);
    glm::mat4 lightViewProj = glm::ortho(-r, r, -r, r, 0.1f, 4.0f * r) * lightView;
    glm::mat4 view = camera.ViewMatrix();
    glm::mat4 viewProj = camera.ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height)) * view;

    // Sort the solids into batches: only what the light box holds casts, only what the camera sees is
    // lit, and round solids get as many segments as their size on screen needs.
    const std::array<glm::vec4, 6> viewPlanes = FrustumPlanes(viewProj), lightPlanes = FrustumPlanes(lightViewProj);
    const glm::vec3 forward = glm::vec3(glm::transpose(view)[2]);
    const float eyeOffset = view[3][2];
    const float focalPx = static_cast<float>(height) * 0.5f / std::tan(glm::radians(camera.verticalFovDegrees) * 0.5f);
    // Every batch of the lit pass: by kind and detail, and the plain grids'.
    auto eachLitBatch = [this](auto&& f) {
        for (auto& kind : batches_)
            for (Batch& b : kind) f(b);
        for (auto& [key, grid] : plainGrids_)
            for (Batch& b : grid.batches) f(b);
    };
    eachLitBatch([](Batch& b) {
        b.list.clear();
        b.depth.clear();
    });
    // Four texels past the map's edge: the taps' spread and their bilinear footprint.
    const float tapReach = 4.0f * 2.0f * lighting.shadowRadius / static_cast<float>(shadowSize_);
    for (size_t k = 0; k < kKinds; ++k) {
        shadowBatches_[k].list.clear();
        const bool round = kKindList[k] != ShapeKind::Box;
        for (const Solid& solid : solids_[k]) {
            const glm::mat4& m = solid.instance.model;
            glm::vec3 centre(m[3]);
            float ax = glm::length(glm::vec3(m[0])), ay = glm::length(glm::vec3(m[1])),
                  az = glm::length(glm::vec3(m[2]));
            // The unit solids fit in a cube of side 1; a capsule's halves move out by the stretch.
            float radius = 0.5f * std::sqrt(ax * ax + az * az +
                                            ay * ay * (1.0f + 2.0f * solid.instance.capsuleStretch) *
                                                (1.0f + 2.0f * solid.instance.capsuleStretch));
            if (solid.castShadow && SphereInside(lightPlanes, centre, radius))
                shadowBatches_[k].list.push_back(solid.instance);
            if (!SphereInside(viewPlanes, centre, radius)) continue;
            float depth = glm::dot(forward, centre) + eyeOffset;
            Batch* into = nullptr;
            if (round) {
                size_t detail = 0;
                float roundPx = 0.5f * std::max(ax, az) * focalPx / std::max(depth - radius, camera.nearClip);
                while (detail + 1 < kDetails && roundPx <= kDetailRadiusPx[detail + 1]) ++detail;
                into = &batches_[k][detail];
            } else if (float extent = std::max({ax, ay, az}); plainStage_ && extent >= kPlainMinExtent &&
                                                              solid.instance.colourShininess.a <= kPlainMaxShininess) {
                PlainGrid& grid = PlainGridFor({PlainCells(ax), PlainCells(ay), PlainCells(az)});
                into = &grid.batches[MayBeShadowed(lightPlanes, m, tapReach) ? 1 : 0];
            } else {
                into = &batches_[k][0];
            }
            into->list.push_back(solid.instance);
            into->depth.push_back(depth);
        }
    }
    eachLitBatch([this](Batch& b) { SortFrontToBack(b); });
    if (lighting.drawGround) solids_[static_cast<size_t>(ShapeKind::Cylinder)].pop_back();

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    // Shadow pass: both sides, since the light box's near plane may cut the lit side off a tall caster.
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.Id());
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // A border of one texel stays clear (far): lookups beyond the map clamp onto it and read lit.
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, shadowSize_ - 2, shadowSize_ - 2);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depth_.Id());
    glUniformMatrix4fv(depthLightViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (Batch& b : shadowBatches_) Submit(b);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);

    // The lit solids, nearest kinds of solid first (figures before the stage), then the backdrop
    // where nothing was drawn.
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Clip space to texture space: x, y and depth from [-1, 1] to [0, 1].
    const glm::mat4 toTexture =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    const glm::mat4 shadowMatrix = toTexture * lightViewProj;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowMap_.Id());
    // The light of this frame, once into each lighting program (a program keeps its uniforms).
    auto light = [&](const GlProgram& program, const LitUniforms& u) {
        glUseProgram(program.Id());
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        glUniform3fv(u.cameraPos, 1, glm::value_ptr(camera.position));
        glUniform3fv(u.keyDir, 1, glm::value_ptr(keyDir));
        glUniform3fv(u.keyColour, 1, glm::value_ptr(lighting.keyColour));
        glUniform3fv(u.sky, 1, glm::value_ptr(lighting.skyAmbient));
        glUniform3fv(u.ground, 1, glm::value_ptr(lighting.groundAmbient));
        glUniform3fv(u.rim, 1, glm::value_ptr(lighting.rimColour));
        glUniform1f(u.shadowTexel, 1.0f / static_cast<float>(shadowSize_));
        glUniform1f(u.shadowStrength, lighting.shadowStrength);
        glUniform3fv(u.fogColour, 1, glm::value_ptr(lighting.backgroundHorizon));
        glUniform1f(u.fogStart, lighting.fogStart);
        glUniform1f(u.fogEnd, lighting.fogEnd);
        glUniform1i(u.shadow, 0);
    };
    if (plainStage_) {
        for (size_t i = 0; i < plain_.size(); ++i) light(plain_[i], plainU_[i]);
    }
    light(lit_, litU_);
    // Every solid is closed: its far side is never seen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(FrontFace(viewProj));
    for (ShapeKind kind : {ShapeKind::Capsule, ShapeKind::Sphere, ShapeKind::Cone, ShapeKind::Box}) {
        for (Batch& b : batches_[static_cast<size_t>(kind)]) Submit(b);
    }
    // The big plain boxes after the figures and props in front of them; the ground disc last of all.
    for (size_t receives = 0; receives < plain_.size() && !plainGrids_.empty(); ++receives) {
        glUseProgram(plain_[receives].Id());
        for (auto& [key, grid] : plainGrids_) Submit(grid.batches[receives]);
    }
    glUseProgram(lit_.Id());
    for (Batch& b : batches_[static_cast<size_t>(ShapeKind::Cylinder)]) Submit(b);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);

    // The backdrop sits on the far plane: the depth test leaves it only the uncovered pixels.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(backdrop_.Id());
    glUniform3fv(backTop_, 1, glm::value_ptr(lighting.backgroundTop));
    glUniform3fv(backHorizon_, 1, glm::value_ptr(lighting.backgroundHorizon));
    glBindVertexArray(emptyVao_.Id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glBindVertexArray(0);
}

}  // namespace engine
