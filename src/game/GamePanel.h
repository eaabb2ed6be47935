#pragma once

#include <array>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Sequence.h"

class GameController;
class TouchControl;
namespace engine {
class Scene;
class Text;
class Button;
class Image;
class RectTransform;
class ParticleEffect;
}  // namespace engine

/// The play screen: level label, pulsing help prompt and button, the touch markers over the defender's
/// left hand and foot, the attempt count with the skip button, the win text and effects, the next-level
/// button, the vibration toggle and the introductory pointing hand.
class GamePanel : public engine::Component {
public:
    /// Bone ids of the touchable limbs.
    static constexpr int kFootBone = 5;
    static constexpr int kHandBone = 17;

    engine::Ref<GameController> gameController;
    engine::Ref<engine::Text> helpText;
    engine::Ref<engine::Button> helpBtn;
    engine::Ref<engine::Button> nextBtn;
    engine::Ref<engine::Text> nextText;
    engine::Ref<engine::Text> winText;
    engine::Ref<engine::Text> gameLevelText;
    engine::Ref<engine::Button> zhengdongBtn;
    /// Element 0: vibration on, element 1: vibration off.
    std::array<engine::Ref<engine::Image>, 2> zhengdongImg;
    engine::Ref<engine::RectTransform> touchHandImg;
    engine::Ref<engine::RectTransform> touchFootImg;
    engine::Ref<TouchControl> touchControl;
    std::vector<engine::Ref<engine::ParticleEffect>> winParticle;
    engine::Ref<engine::RectTransform> handTrans;
    engine::Ref<engine::Image> handImg;
    engine::Ref<engine::Button> btnJumpNext;
    engine::Ref<engine::Text> btnJumpNextTxt;
    /// The markers are shown and follow the defender's limbs.
    bool handInShow = false;
    /// Ready signals received since the help button was pressed.
    int32_t readyActionLevel = 0;
    /// Resolved attacks in this level.
    int32_t attackTimes = 0;
    /// The running introductory hint animation, may be empty.
    engine::Sequence moveHandleTip;
    /// The sound toggle beside the vibration toggle; its press runs btn_ChangeSound.
    engine::Ref<engine::Button> soundBtn;
    /// Element 0: sound on, element 1: sound off.
    std::array<engine::Ref<engine::Image>, 2> soundImg;

    // Button handlers.
    /// Starts the fight.
    void Btn_ClickToHelp();
    /// Advances to the next level and reloads the play scene.
    void GameNextLevel();
    /// Skips the level: advances and reloads.
    void GameJumpLevel();
    /// Toggles vibration.
    void btn_ChangeZhengdong();
    /// Toggles the sound (through SetSoudnState, so the choice outlives the run); clicks once on.
    void btn_ChangeSound();

    // Called by the fight.
    /// A ready signal: the second one (and every later one) opens the touch.
    void ToShowFightMove();
    /// An attack was resolved or ended: closes the touch and counts the attempt.
    void FightInCollider();
    /// The level is won.
    void GameLevelWin();

    // Touch callbacks.
    /// Press: picks a limb by its marker (foot first), or continues the limb picked before.
    void CheckTouchBodyItem(glm::vec2 pos);
    /// Movement: passes the per-frame delta on to the posing.
    void TouchMoveBodyItem(glm::vec2 delta);
    /// Release: ends the drag.
    void TouchEndCall();

    /// The fight's current attack is under way and not yet decided (true for a screen without a fight).
    bool AttackAwaitsPlayer() const;
    /// Opens the touch: markers placed and shown, press callback set, hint shown.
    void BeginCheckTouch();
    /// Hides the markers, zeroes their offsets, clears press and move callbacks, starts the prompt pulse.
    void ResetTouchImg();
    /// Puts both markers' anchors on the defender's projected left hand and foot.
    void UpdateHandFootPos();
    /// Starts (flag set, introductory level only) or stops the pointing-hand loop.
    void ShowLevelTip(bool show);
    /// Shows the vibration icon for the current switch.
    void UpdateVibrationState();
    /// Shows the sound icon for the current switch.
    void UpdateSoundState();
    /// Whether a screen pixel hits a marker (anchor point times screen size, half the scaled size).
    bool isTouchInBody(const engine::RectTransform& marker, glm::vec2 pos) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// Next (or skip): the level sequence advances and the play scene loads anew.
    void LeaveLevel(bool skipped);
    void ClearTouchCalls();
    void HideMarkers();
    engine::Sequence helpPulse_;
    int limbBone_ = 0;
};
