#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>

namespace engine { class Scene; }
class GamePanel;

namespace app {

/// What the player sees of the play screen: where its buttons and markers are and which are shown.
/// Reads the live scene each call (the screen is rebuilt with every level).
class ScreenView {
public:
    explicit ScreenView(engine::Scene& scene) : scene_(&scene) {}

    /// The play screen of the current load, or nullptr.
    GamePanel* Panel() const;
    /// The centre of a named button or marker on screen ("help", "hand", "foot", "next", "skip",
    /// "vibration", "sound"), whether shown or not; nothing when the screen or the element is missing.
    std::optional<glm::vec2> CenterOf(const std::string& name) const;
    /// Whether the named element is shown.
    bool Shown(const std::string& name) const;

private:
    engine::Scene* scene_;
};

}  // namespace app
