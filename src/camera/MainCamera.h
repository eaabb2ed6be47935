#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

/// A ray from the camera through a screen pixel (world space, unit direction).
struct ScreenRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

/// The game's main camera: a perspective projection of its object's pose onto the screen, as plain math
/// (headless runs have no GL). The camera looks along its object's +z with +x to the screen's right and
/// +y up. Screen points are pixels from the bottom-left of engine::Screen.
class MainCamera : public engine::Component {
public:
    /// Vertical field of view in degrees.
    float fieldOfView = 40.0f;
    float nearClip = 0.05f;
    float farClip = 100.0f;

    /// Drawing only: an offset of the pose the picture is drawn from (camera kicks, following a fall),
    /// in world units, and a turn after the camera's own rotation. The game's projection below (where
    /// markers sit, how drags map) never sees it; the feedback that sets it rewrites it every frame.
    glm::vec3 drawOffset{0.0f};
    glm::quat drawTurn{1.0f, 0.0f, 0.0f, 0.0f};
    /// The pose the picture is drawn from.
    glm::vec3 DrawPosition() const;
    glm::quat DrawRotation() const;
    /// World point to screen as the picture shows it (drawing offset applied); else as WorldToScreenPoint.
    glm::vec3 DrawnScreenPoint(const glm::vec3& world) const;

    /// The camera that the game projects with (the most recently awoken live one), or nullptr.
    static MainCamera* Main();

    /// World point to screen: x, y in pixels, z the distance in front of the camera (negative: behind).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    /// Screen pixel (x, y) at depth z (world units in front of the camera) to a world point.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    /// The ray from the camera through a screen pixel.
    ScreenRay ScreenPointToRay(glm::vec2 screen) const;
    /// A screen movement of `deltaPixels` at `world` turned into the world movement that keeps a point
    /// under the finger: it lies in the plane through `world` that faces the camera.
    glm::vec3 ScreenDeltaToWorld(glm::vec2 deltaPixels, const glm::vec3& world) const;
    /// World directions of the screen's right and up (the camera's right and up axes).
    glm::vec3 ScreenRightDirection() const;
    glm::vec3 ScreenUpDirection() const;
    /// World units per pixel at `distance` in front of the camera.
    float WorldPerPixelAt(float distance) const;

    /// The view (world to camera) and projection matrices of the current pose and screen.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;

    void Awake() override;
    void OnDestroy() override;

private:
    /// World point to screen from a camera pose.
    glm::vec3 ProjectFrom(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& world) const;
};
