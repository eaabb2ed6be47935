#pragma once

class FightFeedback;
class GamePanel;
class RoleControl;
class TouchControl;
namespace engine {
class Scene;
}

namespace content {

/// The play screen: a canvas ("GameCanvas", with scaler and event system) holding the level label,
/// the win text, the touch markers and the pointing hand, the win particles, the help, next and skip
/// buttons and the vibration and sound toggles, all wired to a new GamePanel. `touch` is the scene's
/// touch adapter; the caller sets the panel's root controller.
GamePanel* BuildPlayScreen(engine::Scene& scene, TouchControl* touch);

/// The fight's feedback ("FightFeedback", on a canvas above the play screen): the screen flash, the
/// counter ring and the impact mark, subscribed to `roles` and placed over `panel`'s markers.
FightFeedback* BuildFightFeedback(engine::Scene& scene, RoleControl* roles, GamePanel* panel);

}  // namespace content
