#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/AnimatorComponent.h"
#include "util/RandomGenerator.h"

/// An onlooker of the stage scenery: plays its animator at a random speed, starts cheering ("ToCheer")
/// after a short random delay, and deactivates its figure once the figure has been seen and then leaves
/// the camera's view.
///
/// The camera rig drives the view test: after it has placed the camera each frame it calls
/// `LookSpeed::UpdateVisibility` with the camera's pose and lens. Without those calls no onlooker hides.
class LookSpeed : public engine::Component {
public:
    /// A perspective camera as the view test sees it: pose, vertical field of view and screen aspect.
    struct CameraView {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< looks along its +z, up along its +y
        float verticalFov = 60.0f;                   ///< degrees
        float aspect = 1080.0f / 1920.0f;            ///< width / height
        float nearPlane = 0.1f;
        float farPlane = 200.0f;

        /// True when a sphere (world centre, radius) touches the view frustum.
        bool Sees(const glm::vec3& centre, float radius) const;
    };

    /// The animator of the onlooker's figure (set by the template).
    engine::Ref<engine::AnimatorComponent> roleAnimator;
    /// Bounding sphere of the figure for the view test, relative to this object: centre offset and radius.
    glm::vec3 viewCentre{0.0f, 0.9f, 0.0f};
    float viewRadius = 0.9f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Tests every live onlooker against the camera: one that was seen and is now outside the view
    /// deactivates its object. Called by the camera rig once per frame after it moves.
    static void UpdateVisibility(const CameraView& view);
    /// Every live onlooker, creation order.
    static const std::vector<LookSpeed*>& All();

    /// True once the figure has been inside the view.
    bool WasSeen() const { return seen_; }

private:
    float RandomSpeed();
    void ToCheer();
    void CheckView(const CameraView& view);

    std::optional<RandomGenerator> random_;
    bool seen_ = false;
};
