#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "apps/counterpose/ScreenView.h"

namespace engine {
class Scene;
class ScriptPointer;
}  // namespace engine

namespace app {

/// Where a part of the attacker's drawn body (its physical bones) is on screen: "chest" (the front of its
/// chest), "head", "hips" (the front of its hips), "knee" and "thigh" (of a leg that does not strike in
/// this attack), "fist" and "forearm" (of an arm that does not strike: the right unless it does). Nothing when the
/// attacker, the part or the camera is missing.
std::optional<glm::vec2> AttackerPointOnScreen(engine::Scene& scene, const std::string& part);

/// Plays as a person would, through the pointer only: it looks at the screen (buttons, markers, the
/// figures' screen positions), presses help, picks a limb by its marker, drags it onto a part of the
/// attacker that strikes in no attack (chest, hips, head, or a leg that does not strike; another one
/// after each failed attempt), a little past it so the limb presses in (a foot on a standing leg only
/// just past it: pressed harder it shoves the leg away), holds
/// still while the limb catches up (the attack is frozen meanwhile), lets go so the pressed contact can
/// count, presses again to re-aim when nothing was decided, and presses next after a win. A full-screen
/// ad it waits out and closes with its close button once that shows. It skips a
/// level only once the skip button shows, after the ninth attempt.
class AutoplayBot {
public:
    /// Attempts on one level before the bot takes the skip button (which shows from the ninth on).
    static constexpr int kSkipAfter = 9;
    /// Pixels past the aim point the finger goes: the limb keeps pressing as the attacker moves away.
    static constexpr float kPressIn = 50.0f;

    AutoplayBot(engine::Scene& scene, engine::ScriptPointer& pointer);

    /// Looks and acts before the frame that starts at game time `now`.
    void Step(double now);
    /// Hands the bot every event.
    void OnEvent(const nlohmann::json& event);
    /// Levels left through next or skip.
    int LevelsDone() const { return levelsDone_; }
    int Wins() const { return wins_; }
    int Skips() const { return skips_; }

private:
    enum class State { Look, Dragging, Released };
    /// A limb, the part of the attacker to press it on (a part of AttackerPointOnScreen) and how many
    /// pixels past that part the finger goes.
    struct Aim {
        bool hand;
        const char* part;
        float pressIn = kPressIn;
    };
    /// The aim of this attempt: it changes with every resolved attack.
    const Aim& CurrentAim() const;
    void Tap(glm::vec2 p);
    /// Presses (on the marker when `first`, else where the finger is) and plans the drag to the aim.
    void BeginDrag(double now, bool first);

    engine::Scene* scene_;
    engine::ScriptPointer* pointer_;
    ScreenView view_;
    State state_ = State::Look;
    bool releasePending_ = false;
    bool pickedHand_ = true;
    glm::vec2 fingerGoal_{0.0f};
    double stateSince_ = 0.0;
    double lastTap_ = -10.0;
    int attempts_ = 0;  ///< resolved attacks on this level
    int levelsDone_ = 0;
    int wins_ = 0;
    int skips_ = 0;
};

}  // namespace app
