#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Result.h"
#include "engine/render/CameraView.h"
#include "engine/render/GlResources.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/ShapeMeshes.h"
#include "engine/scene/ShapeRenderer.h"

namespace engine {

class Scene;

/// One solid to draw: its full model matrix (object, offset, rotation, size), colour and shininess.
struct ShapeInstance {
    glm::mat4 model{1.0f};
    glm::vec4 colourShininess{0.8f, 0.8f, 0.8f, 0.2f};
    float capsuleStretch = 0.0f;
};

/// How finely the scene is drawn: hardware GL gets the defaults, software rasterisers the cheaper
/// settings of SceneRendererDef::Light().
struct SceneRendererDef {
    /// Texels along each side of the key light's shadow map.
    int shadowMapSize = 1024;
    /// Filtered shadow-map reads per pixel: 4 (soft) or 2 (nearly as soft, half the reads).
    int shadowTaps = 4;
    /// Segments around the round solids drawn into the shadow map (their silhouettes only).
    int shadowSlices = 12;
    /// Big matt boxes (floors, walls) lit per vertex, their shadow, rim and fog per pixel.
    bool plainStage = false;

    /// The settings for a software rasteriser, where every texel read and pixel costs CPU time.
    static SceneRendererDef Light() {
        return {.shadowMapSize = 768, .shadowTaps = 2, .shadowSlices = 8, .plainStage = true};
    }
};

/// Draws the scene's ShapeRenderers: instanced per kind and detail (round solids get fewer segments
/// the smaller they are on screen), culled to the camera and to the key light's box, a shadow-map
/// pass with filtered (soft) edges, the lit pass front to back (back faces culled), then a gradient
/// backdrop behind whatever is left uncovered. Needs a current GL 3.3 context.
class SceneRenderer {
public:
    static Result<std::unique_ptr<SceneRenderer>> Create(const SceneRendererDef& def = {});

    /// Gathers every active, enabled ShapeRenderer of `scene` (replaces the last gathering).
    void Collect(const Scene& scene);
    /// Adds one solid by hand (tests, effects); kept until the next Collect or Clear.
    void Add(ShapeKind kind, const ShapeInstance& instance, bool castShadow);
    void Clear();
    int InstanceCount() const;

    /// Draws into `targetFramebuffer` (already bound by the caller is not needed) of `width` x `height`.
    void Draw(const CameraView& camera, const SceneLighting& lighting, int width, int height, GLuint targetFramebuffer);

private:
    SceneRenderer() = default;
    /// One unit solid's triangles on the GPU.
    struct Mesh {
        GlBuffer vertices, indices;
        GLsizei indexCount = 0;
    };
    /// A list of instances drawn with one mesh in one call: its own instance buffer and vertex array.
    struct Batch {
        GlVertexArray vao;
        GlBuffer instances;
        GLsizei indexCount = 0;
        std::vector<ShapeInstance> list;
        std::vector<float> depth;  // sort key (front to back), parallel to `list` while gathering
    };
    struct Solid {
        ShapeInstance instance;
        bool castShadow = true;
    };
    static constexpr int kKinds = 5;
    static constexpr int kDetails = 3;  // round solids in 32, 20 and 12 slices
    struct LitUniforms {
        GLint viewProj, lightViewProj, cameraPos, keyDir, keyColour, sky, ground, rim, shadow, shadowTexel,
            shadowStrength, fogColour, fogStart, fogEnd;
    };
    static LitUniforms FindLitUniforms(const GlProgram& program);
    void MakeBatch(Batch& batch, const Mesh& mesh);
    static void Submit(Batch& batch);
    void SortFrontToBack(Batch& batch);

    std::array<std::vector<Solid>, kKinds> solids_;
    static Mesh Upload(const ShapeMesh& mesh);

    std::array<std::array<Mesh, kDetails>, kKinds> meshes_;
    std::array<std::array<Batch, kDetails>, kKinds> batches_;  // the lit pass, by kind and detail
    // Big matt boxes lit per vertex, by the grid their size needs: out of / in the shadow map's box.
    struct PlainGrid {
        Mesh mesh;
        std::array<Batch, 2> batches;
    };
    PlainGrid& PlainGridFor(const glm::ivec3& cells);
    std::map<int, PlainGrid> plainGrids_;
    bool plainStage_ = false;
    std::array<Mesh, kKinds> shadowMeshes_;
    std::array<Batch, kKinds> shadowBatches_;  // the shadow pass, its own coarse meshes
    std::vector<size_t> order_;
    std::vector<ShapeInstance> sorted_;
    GlProgram lit_, depth_, backdrop_;
    std::array<GlProgram, 2> plain_;  // without, with the shadow lookup
    GlVertexArray emptyVao_;
    GlFramebuffer shadowFbo_;
    GlTexture shadowMap_;
    int shadowSize_ = 1024;
    LitUniforms litU_{};
    std::array<LitUniforms, 2> plainU_{};
    GLint depthLightViewProj_ = -1, backTop_ = -1, backHorizon_ = -1;
};

}  // namespace engine
