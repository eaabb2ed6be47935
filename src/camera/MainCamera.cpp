/*
 * Converts between world points and screen pixels for a perspective camera, and keeps a list per
 * context from which Main picks the camera that woke last. WorldPerPixelAt gives the scale for
 * both directions, which keeps them inverse to each other. DrawnScreenPoint includes drawOffset
 * and drawTurn, while the other conversions and ViewMatrix use the plain transform, so a change to
 * those two does not shift rays or drags.
 */
#include "camera/MainCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Context.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Screen.h"

namespace {

// Live cameras of a context in the order they woke; the last alive one is the main camera.
struct CameraSlot {
    std::vector<engine::Ref<MainCamera>> cameras;
};

std::vector<engine::Ref<MainCamera>>& Cameras() { return engine::Context::Current().Get<CameraSlot>().cameras; }

}  // namespace

MainCamera* MainCamera::Main() {
    auto& cameras = Cameras();
    // A camera marked for destruction is dropped here before its OnDestroy runs, so the one that
    // woke before it takes over at once.
    std::erase_if(cameras, [](const engine::Ref<MainCamera>& c) { return !c || c->IsDestroyPending(); });
    return cameras.empty() ? nullptr : cameras.back().Get();
}

void MainCamera::Awake() { Cameras().emplace_back(this); }

void MainCamera::OnDestroy() {
    std::erase_if(Cameras(), [this](const engine::Ref<MainCamera>& c) { return !c || c.Get() == this; });
}

float MainCamera::WorldPerPixelAt(float distance) const {
    // Half the view angle spans half the screen height. At 55 degrees and distance 4.5 the full
    // height covers about 4.69 units, so on a screen 1920 pixels high one pixel is about 0.0024
    // units.
    float tanHalf = std::tan(glm::radians(0.5f * fieldOfView));
    return 2.0f * distance * tanHalf / static_cast<float>(engine::Screen::Height());
}

glm::vec3 MainCamera::ProjectFrom(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& world) const {
    // Camera space: +x right, +y up, +z forward (the object's own axes).
    glm::vec3 c = glm::inverse(rotation) * (world - position);
    glm::vec2 size = engine::Screen::Size();
    // In the camera's own plane the scale would divide by zero, so the screen centre stands in for
    // the point.
    if (std::abs(c.z) < 1e-6f) return {size * 0.5f, c.z};
    // Points behind the camera come out mirrored, so a caller must check that z is positive before
    // using x and y.
    float pixelsPerUnit = 1.0f / WorldPerPixelAt(c.z);  // at depth c.z; negative behind the camera
    return {size.x * 0.5f + c.x * pixelsPerUnit, size.y * 0.5f + c.y * pixelsPerUnit, c.z};
}

glm::vec3 MainCamera::WorldToScreenPoint(const glm::vec3& world) const {
    return ProjectFrom(transform().Position(), transform().Rotation(), world);
}

glm::vec3 MainCamera::DrawPosition() const { return transform().Position() + drawOffset; }
// The turn is multiplied on the right, so it acts in the camera's own axes, whereas drawOffset is
// added in world axes.
glm::quat MainCamera::DrawRotation() const { return transform().Rotation() * drawTurn; }

glm::vec3 MainCamera::DrawnScreenPoint(const glm::vec3& world) const {
    return ProjectFrom(DrawPosition(), DrawRotation(), world);
}

glm::vec3 MainCamera::ScreenToWorldPoint(const glm::vec3& screen) const {
    glm::vec2 size = engine::Screen::Size();
    float unitsPerPixel = WorldPerPixelAt(screen.z);
    // Here z is the depth along the camera's forward axis, not the straight distance to the point;
    // a depth of 0 gives the camera position itself.
    glm::vec3 c{(screen.x - size.x * 0.5f) * unitsPerPixel, (screen.y - size.y * 0.5f) * unitsPerPixel, screen.z};
    return transform().Position() + transform().Rotation() * c;
}

ScreenRay MainCamera::ScreenPointToRay(glm::vec2 screen) const {
    // Any positive depth gives the same direction once normalised, so 1 is enough.
    glm::vec3 far = ScreenToWorldPoint({screen, 1.0f});
    glm::vec3 origin = transform().Position();
    return {origin, glm::normalize(far - origin)};
}

glm::vec3 MainCamera::ScreenDeltaToWorld(glm::vec2 deltaPixels, const glm::vec3& world) const {
    float depth = WorldToScreenPoint(world).z;
    // A point behind the camera would give a negative scale and reverse the drag, so the depth is
    // held at the near plane or beyond.
    float unitsPerPixel = WorldPerPixelAt(std::max(depth, nearClip));
    return (ScreenRightDirection() * deltaPixels.x + ScreenUpDirection() * deltaPixels.y) * unitsPerPixel;
}

glm::vec3 MainCamera::ScreenRightDirection() const { return transform().Right(); }
glm::vec3 MainCamera::ScreenUpDirection() const { return transform().Up(); }

glm::mat4 MainCamera::ViewMatrix() const {
    // World to camera space, with camera space in the object's own (left-handed) axes.
    return glm::inverse(glm::translate(glm::mat4(1.0f), transform().Position()) *
                        glm::mat4_cast(transform().Rotation()));
}

glm::mat4 MainCamera::ProjectionMatrix() const {
    glm::vec2 size = engine::Screen::Size();
    // The left-handed form matches the view matrix, where forward is +z, and maps depth to the
    // range -1 to 1.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), size.x / size.y, nearClip, farClip);
}
