#pragma once

#include <array>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Result.h"
#include "engine/render/CameraView.h"
#include "engine/render/GlResources.h"
#include "engine/render/SceneLighting.h"
#include "engine/scene/ShapeRenderer.h"

namespace engine {

class Scene;

/// One solid to draw: its full model matrix (object, offset, rotation, size), colour and shininess.
struct ShapeInstance {
    glm::mat4 model{1.0f};
    glm::vec4 colourShininess{0.8f, 0.8f, 0.8f, 0.2f};
    float capsuleStretch = 0.0f;
};

/// Draws the scene's ShapeRenderers: instanced per kind, a shadow-map pass from the key light with
/// filtered (soft) edges, then the lit pass over a gradient backdrop. Needs a current GL 3.3 context.
class SceneRenderer {
public:
    static Result<std::unique_ptr<SceneRenderer>> Create();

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
    struct KindMesh {
        GlVertexArray vao;
        GlBuffer vertices, indices, instances;
        GLsizei indexCount = 0;
        std::vector<ShapeInstance> casters, others;  // casters first in the instance buffer
        std::vector<ShapeInstance> upload;
    };
    void Upload(KindMesh& mesh);

    std::array<KindMesh, 5> meshes_;
    GlProgram lit_, depth_, backdrop_;
    GlVertexArray emptyVao_;
    GlFramebuffer shadowFbo_;
    GlTexture shadowMap_;
    int shadowSize_ = 1024;
    struct {
        GLint viewProj, lightViewProj, cameraPos, keyDir, keyColour, sky, ground, rim, shadow, shadowTexel,
            shadowStrength, fogColour, fogStart, fogEnd;
    } litU_{};
    GLint depthLightViewProj_ = -1, backTop_ = -1, backHorizon_ = -1;
};

}  // namespace engine
