#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class Scene;
}  // namespace engine
class GamePanel;

namespace app {

/// What the player sees of the play screen: where its buttons and markers are and which are shown.
/// The screen is rebuilt with every level: it is found once per load and held by a handle that notices
/// its destruction.
class ScreenView {
public:
    explicit ScreenView(engine::Scene& scene) : scene_(&scene) {}

    /// The play screen of the current load, or nullptr.
    GamePanel* Panel() const;
    /// The centre of a named button or marker on screen ("help", "hand", "foot", "next", "skip",
    /// "vibration", "sound"), of the counter replay's clip button ("clip"), or of the ad views drawn over
    /// it ("ad": the full-screen ad, "ad_close": its close button, "banner"), whether shown or not;
    /// nothing when the screen or the element is missing.
    std::optional<glm::vec2> CenterOf(const std::string& name) const;
    /// Whether the named element is shown.
    bool Shown(const std::string& name) const;

private:
    engine::RectTransform* AdElement(const std::string& name) const;
    engine::RectTransform* ReplayElement(const std::string& name) const;
    engine::Scene* scene_;
    mutable engine::Ref<GamePanel> panel_;
};

}  // namespace app
