/*
 * Runs the play screen from the help button to the reload that leaves the level. Help starts the
 * camera swing and the fight, and ToShowFightMove opens the touch once two signals have arrived. A
 * press on a marker then picks the hand or the foot, drags go through GameController to that limb,
 * and FightInCollider closes the touch when the attack is resolved. The touchControl callbacks,
 * the visibility of the two markers and readyActionLevel are shared state that decides what the
 * next press does. Both the next and the skip button end in LeaveLevel.
 */
#include "game/GamePanel.h"

#include <string>

#include "ads/AD.h"
#include "ads/PromoShowLayer.h"
#include "audio/Sound.h"
#include "camera/MainCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Events.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "fighters/RoleControl.h"
#include "game/GameController.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"
#include "input/TouchControl.h"
#include "text/LanguageManage.h"

namespace {

// Switches the component's whole object and accepts null, so a screen built without some element
// follows the same paths.
void SetShown(engine::Component* c, bool shown) {
    if (c) c->gameObject().SetActive(shown);
}

// A missing element, or one under a hidden parent, counts as not shown.
bool Shown(const engine::Component* c) { return c && c->gameObject().activeInHierarchy(); }

// Pixels per canvas unit for an element: the factor of the canvas it is drawn on, 1 outside any.
float CanvasScale(const engine::RectTransform& element) {
    // Starts at the element itself and stops at the nearest scaler, so a nested canvas uses its
    // own factor.
    for (const engine::Transform* t = &element.transform(); t; t = t->Parent()) {
        if (const auto* scaler = t->gameObject().GetComponent<engine::CanvasScaler>()) return scaler->ScaleFactor();
    }
    return 1.0f;
}

// The level index being played; the introductory level when there is no level sequence.
int CurrentGameLevel() {
    ::GameDefine* define = GlobalHandle::GameDefine();
    return define ? define->GameLevel : -1;
}

// The hub's delayed call (owned by `owner`, or by the hub when none is given). Without a hub (the
// screen alone, in tests) the screen runs it itself.
void Delay(float seconds, std::function<void()> call, engine::Component* owner, engine::Component& screen) {
    if (GlobalHandle* hub = GlobalHandle::Instance()) {
        hub->DelayCall(seconds, std::move(call), engine::Ref<engine::Component>(owner));
    } else {
        screen.Invoke(seconds, std::move(call));
    }
}

}  // namespace

// --- set-up ---------------------------------------------------------------------------------------------

void GamePanel::Awake() {
    // Other languages keep the labels the screen was built with.
    const TextLanguage language = LanguageManage::LanguageOfTag(engine::Device::SystemLanguage());
    auto relabel = [language](engine::Text* text, std::string_view label) {
        const std::string_view localised = LanguageManage::PanelLabel(language, label);
        if (text && !localised.empty()) text->text = std::string(localised);
    };
    relabel(nextText.Get(), "Next");
    relabel(helpText.Get(), "Help");
    relabel(btnJumpNextTxt.Get(), "Skip");
    SetShown(btnJumpNext.Get(), false);
}

void GamePanel::Start() {
    // Adding 2 turns the index into the number on screen: -1, the introductory level, gives "Level
    // 1" and index 0 gives "Level 2".
    if (gameLevelText) gameLevelText->text = "Level " + std::to_string(CurrentGameLevel() + 2);
    SetShown(nextBtn.Get(), false);
    SetShown(helpBtn.Get(), true);
    ResetTouchImg();
    UpdateVibrationState();
    UpdateSoundState();
    SetShown(handTrans.Get(), false);
    if (PromoShowLayer* selfAD = GlobalHandle::SelfADController()) {
        selfAD->RegADShowLayer(gameObject().GetComponent<engine::RectTransform>(), 0.15f, 0.68f);
    }
    if (::AD* ad = GlobalHandle::AD()) ad->ShowBannerAD();
    GlobalHandle::PlayEffect(&Sound::LevelOneStart);
}

void GamePanel::OnDestroy() {
    helpPulse_.Kill();
    moveHandleTip.Kill();
}

// With all three callbacks empty, a finger that is still down no longer moves a limb, and lifting
// it does not reach TouchEndCall.
void GamePanel::ClearTouchCalls() {
    if (!touchControl) return;
    touchControl->touchBeginCallFun = nullptr;
    touchControl->touchCallFun = nullptr;
    touchControl->touchEndFun = nullptr;
}

void GamePanel::HideMarkers() {
    SetShown(touchHandImg.Get(), false);
    SetShown(touchFootImg.Get(), false);
    // Stops Update from projecting the markers while they are hidden.
    handInShow = false;
}

void GamePanel::ResetTouchImg() {
    SetShown(touchHandImg.Get(), false);
    SetShown(touchFootImg.Get(), false);
    for (engine::RectTransform* marker : {touchHandImg.Get(), touchFootImg.Get()}) {
        // A zero offset puts the marker on its anchors, the point that UpdateHandFootPos moves and
        // isTouchInBody measures from.
        if (marker) marker->SetAnchoredPosition3D(glm::vec3(0.0f));
    }
    if (touchControl) {
        touchControl->touchBeginCallFun = nullptr;
        touchControl->touchCallFun = nullptr;
    }
    helpPulse_.Kill();
    if (!helpText) return;
    engine::Ref<engine::Text> text = helpText;
    // Both callbacks hold a Ref and test it at each call, in case the label goes before the tween
    // does.
    auto get = [text] { return text ? text->color : glm::vec4(0.0f); };
    auto set = [text](glm::vec4 c) {
        if (text) text->color = c;
    };
    // One cycle lasts 2 seconds: fade in over 1, hold for 0.3, fade out over 0.7. The previous
    // sequence is killed above so that two never write the same colour.
    helpPulse_ = engine::Sequence::Create();
    helpPulse_.Append(engine::Tween::Fade(get, set, 1.0f, 1.0f))
        .AppendInterval(0.3f)
        .Append(engine::Tween::Fade(get, set, 0.0f, 0.7f))
        .SetLoops(-1)
        .SetLink(LifeToken());
}

// --- help and the ready gate ----------------------------------------------------------------------------

void GamePanel::Btn_ClickToHelp() {
    SetShown(helpBtn.Get(), false);
    SetShown(gameLevelText.Get(), false);
    // Reset before either signal can arrive: the fight's ready call and the delay below both run
    // ToShowFightMove, which counts them.
    readyActionLevel = 0;
    engine::Ref<GamePanel> self(this);
    auto ready = [self] {
        if (self) self->ToShowFightMove();
    };
    if (gameController) gameController->ToHelpHimeFight(ready);
    ClearTouchCalls();
    // The delay is longer than the 2 second camera swing that ToHelpHimeFight starts, so the
    // markers first appear with the swing over.
    Delay(2.3f, ready, this, *this);
    if (PromoShowLayer* selfAD = GlobalHandle::SelfADController()) selfAD->RemoveADLayer();
    engine::Events::Emit("help");
}

// The first signal finds the count at 0 and only raises it to 1; the second opens the touch. For
// later attacks the count is already above 0, so one call is enough. It rises even when the attack
// is already decided, which lets the next attack's call open the touch.
void GamePanel::ToShowFightMove() {
    // An attack already decided (or over) keeps the touch closed: the next attack's begin call opens it.
    if (readyActionLevel > 0 && AttackAwaitsPlayer()) BeginCheckTouch();
    readyActionLevel += 1;
}

bool GamePanel::AttackAwaitsPlayer() const {
    if (!gameController || !gameController->roleControl) return true;  // a screen without a fight
    const RoleControl& fight = *gameController->roleControl;
    return fight.fightState == FightState::fightDoing && !fight.inDeath;
}

// Only the begin callback is installed here; the move and end callbacks follow once a limb is
// picked. Positions are updated before the markers appear, so they do not show at an outdated
// place. Showing both markers is also what makes the next press a fresh choice in
// CheckTouchBodyItem.
void GamePanel::BeginCheckTouch() {
    UpdateHandFootPos();
    if (touchControl) {
        engine::Ref<GamePanel> self(this);
        touchControl->touchBeginCallFun = [self](glm::vec2 p) {
            if (self) self->CheckTouchBodyItem(p);
        };
    }
    SetShown(touchHandImg.Get(), true);
    SetShown(touchFootImg.Get(), true);
    handInShow = true;
    ShowLevelTip(true);
    engine::Events::Emit("touch_open");
}

// --- the limbs ------------------------------------------------------------------------------------------

bool GamePanel::isTouchInBody(const engine::RectTransform& marker, glm::vec2 pos) const {
    // The marker's size is in canvas units: scaled to pixels, the press area is the drawn ring on any
    // screen (on the 1080 x 1920 reference the factor is 1).
    glm::vec2 screen = engine::Screen::Size();
    // The anchor is a fraction of the screen and gives the centre in pixels. On a screen 1080
    // wide, an anchor of 0.5, a width of 200 units, factor 1 and scale 1 accept x between 440 and
    // 640, both ends excluded.
    glm::vec2 a = marker.anchorMin;
    glm::vec2 size = marker.RectSize() * CanvasScale(marker);
    glm::vec3 scale = marker.transform().LocalScale();
    return std::abs(pos.x - a.x * screen.x) < size.x * scale.x * 0.5f &&
           std::abs(pos.y - a.y * screen.y) < size.y * scale.y * 0.5f;
}

// Both markers visible means that no limb is chosen for this attack yet. The pick hides the other
// marker, and that records the choice: later presses skip the hit test and resume the same limb
// from wherever the finger lands. A first press outside both markers returns with nothing changed,
// so the player can try again.
void GamePanel::CheckTouchBodyItem(glm::vec2 pos) {
    int bone = 0;
    bool fromBegin = false;
    if (Shown(touchFootImg.Get()) && Shown(touchHandImg.Get())) {
        // The foot is tested first: a press inside both markers picks the foot.
        if (isTouchInBody(*touchFootImg, pos)) {
            bone = kFootBone;
            SetShown(touchHandImg.Get(), false);
        } else if (isTouchInBody(*touchHandImg, pos)) {
            bone = kHandBone;
            SetShown(touchFootImg.Get(), false);
        } else {
            return;
        }
        fromBegin = true;
        if (touchControl) {
            engine::Ref<GamePanel> self(this);
            // Installed once per pick; the branch for a resumed limb relies on these two still
            // being there.
            touchControl->touchCallFun = [self](glm::vec2 d) {
                if (self) self->TouchMoveBodyItem(d);
            };
            touchControl->touchEndFun = [self] {
                if (self) self->TouchEndCall();
            };
        }
    } else {
        // A limb was picked earlier in this attack: keep posing it from where the last drag left it.
        bone = Shown(touchFootImg.Get()) ? kFootBone : kHandBone;
    }
    limbBone_ = bone;
    engine::Events::Emit("limb", {{"bone", bone}, {"from_begin", fromBegin}});
    if (gameController) gameController->BeginMoveBodyBone(static_cast<engine::HumanoidBone>(bone), fromBegin);
}

void GamePanel::TouchMoveBodyItem(glm::vec2 delta) {
    if (gameController) gameController->MoveRoleBodyBone(delta);
}

// Lifting the finger ends the drag, not the choice: the callbacks and the remaining marker are
// left in place, so the next press continues with the same limb. The hint stays away until
// BeginCheckTouch runs again.
void GamePanel::TouchEndCall() {
    ShowLevelTip(false);
    if (gameController) gameController->EndMoveBodyBone();
}

void GamePanel::UpdateHandFootPos() {
    MainCamera* camera = MainCamera::Main();
    if (!gameController || !camera) return;
    // The starting zeros matter when the controller has no roleControl, because it then leaves
    // both points untouched.
    glm::vec3 hand{0.0f}, foot{0.0f};
    gameController->GetRoleHandFootPos(hand, foot);
    glm::vec2 screen = engine::Screen::Size();
    auto place = [&](engine::RectTransform* marker, const glm::vec3& world) {
        if (!marker) return;
        glm::vec3 p = camera->WorldToScreenPoint(world);
        // Pixels divided by the screen size give the anchors: (540, 960) on 1080 x 1920 becomes
        // (0.5, 0.5), and isTouchInBody multiplies them back.
        marker->SetAnchors(glm::vec2(p.x, p.y) / screen);
    };
    place(touchHandImg.Get(), hand);
    place(touchFootImg.Get(), foot);
}

void GamePanel::Update() {
    // The limbs can move while the markers are up, so the markers are placed again, on even frames
    // only.
    if (handInShow && engine::Time::FrameCount() % 2 == 0) UpdateHandFootPos();
}

// --- the introductory hint ------------------------------------------------------------------------------

void GamePanel::ShowLevelTip(bool show) {
    // Each call first drops the running hint, so repeated calls do not stack sequences. Only index
    // -1, which a screen without a level sequence also reports, goes on to build a new one.
    moveHandleTip.Kill();
    moveHandleTip = engine::Sequence();
    if (!show || CurrentGameLevel() != -1 || !handTrans) {
        SetShown(handTrans.Get(), false);
        return;
    }
    SetShown(handTrans.Get(), true);
    engine::Ref<engine::RectTransform> hand = handTrans;
    engine::Ref<engine::RectTransform> foot = touchFootImg;
    engine::Ref<engine::Image> picture = handImg;
    moveHandleTip = engine::Sequence::Create();
    // Opens each cycle by copying the foot marker's anchors afresh, since Update keeps moving that
    // marker.
    moveHandleTip.AppendCallback([hand, foot] {
        if (!hand || !foot) return;
        hand->anchoredPosition = glm::vec2(0.0f);
        hand->anchorMin = foot->anchorMin;
        hand->anchorMax = foot->anchorMax;
    });
    moveHandleTip.Append(engine::Tween::Fade([picture] { return picture ? picture->color : glm::vec4(0.0f); },
                                             [picture](glm::vec4 c) {
                                                 if (picture) picture->color = c;
                                             },
                                             1.0f, 0.2f));
    // Slides the hand from the foot to the middle of the screen. With the 0.2 second fade before
    // it and the 0.25 second pause after it, a cycle takes 1.45 seconds.
    moveHandleTip.Append(engine::Tween::Anchor([hand] { return hand ? hand->anchorMin : glm::vec2(0.0f); },
                                               [hand](glm::vec2 a) {
                                                   if (hand) hand->SetAnchors(a);
                                               },
                                               glm::vec2(0.5f), 1.0f));
    moveHandleTip.AppendInterval(0.25f).SetLoops(-1).SetLink(LifeToken());
}

// --- resolution, win and leaving ------------------------------------------------------------------------

void GamePanel::FightInCollider() {
    // Must run once per resolved attack, since each call counts an attempt, and
    // GameController::FightResolved reads attackTimes right after it. readyActionLevel is left
    // alone, so the next attack's ready call can open the touch again.
    ClearTouchCalls();
    HideMarkers();
    attackTimes += 1;
    ShowLevelTip(false);
    // From the ninth resolved attack on, the player may skip the level.
    if (attackTimes > 8) SetShown(btnJumpNext.Get(), true);
}

// Counts no attempt of its own; the event reports the number FightInCollider has reached.
void GamePanel::GameLevelWin() {
    ClearTouchCalls();
    HideMarkers();
    SetShown(winText.Get(), true);
    for (auto& particle : winParticle) {
        if (particle) particle->Play();
    }
    engine::Events::Emit("win", {{"attempts", attackTimes}});
    GlobalHandle::PlayEffect(&Sound::GameWin);
    // Owned by the hub: a reload within the second finds the button gone and does nothing.
    engine::Ref<engine::Button> next = nextBtn;
    Delay(
        1.0f, [next] { SetShown(next.Get(), true); }, nullptr, *this);
    if (GlobalHandle* hub = GlobalHandle::Instance()) hub->CheckShowFullAD();
}

void GamePanel::GameNextLevel() { LeaveLevel(false); }

void GamePanel::GameJumpLevel() { LeaveLevel(true); }

void GamePanel::LeaveLevel(bool skipped) {
    ::GameDefine* define = GlobalHandle::GameDefine();
    if (!define) {
        engine::Log(std::string(skipped ? "skip" : "next") + " level: no level sequence");
        return;
    }
    // The advance comes before the reload, because the new scene's GameController stages whatever
    // GetCurrentLevel returns; otherwise the same level would be played again. The level_upgrade
    // event therefore carries the new index.
    define->LevelUpgrade();
    if (skipped) {
        // Owned by the hub, so it outlives the reload: the rewarded ad opens over the next level.
        if (GlobalHandle* hub = GlobalHandle::Instance()) {
            hub->DelayCall(0.2f, [] {
                if (::AD* ad = GlobalHandle::AD()) ad->ShowRewardAD({});
            });
        }
        engine::Events::Emit("skip", {{"attempts", attackTimes}});
    }
    engine::Events::Emit("level_upgrade", {{"level_index", define->GameLevel}});
    gameObject().scene().RequestLoad();
}

// --- vibration ------------------------------------------------------------------------------------------

void GamePanel::btn_ChangeZhengdong() {
    GlobalHandle* hub = GlobalHandle::Instance();
    if (!hub) return;
    hub->SetVibrationState(!hub->GettVibrationState());
    UpdateVibrationState();
    // A short confirmation; it only happens when vibration was just switched on.
    hub->PhoneVibration("0");
}

void GamePanel::UpdateVibrationState() {
    GlobalHandle* hub = GlobalHandle::Instance();
    // Picture 0 stands for on and picture 1 for off; both are hidden first so that one remains.
    // Without a hub the switch shows on.
    bool on = hub ? hub->GettVibrationState() : true;
    SetShown(zhengdongImg[0].Get(), false);
    SetShown(zhengdongImg[1].Get(), false);
    SetShown(zhengdongImg[on ? 0 : 1].Get(), true);
}

// --- sound ----------------------------------------------------------------------------------------------

void GamePanel::btn_ChangeSound() {
    ::Sound* sound = GlobalHandle::Sound();
    if (!sound) return;
    sound->SetSoudnState(!sound->getSoundState());
    UpdateSoundState();
    // The click confirms the switch, as vibration does: heard only once it is on.
    sound->Sound_Btn();
}

void GamePanel::UpdateSoundState() {
    ::Sound* sound = GlobalHandle::Sound();
    // Unlike vibration, a missing Sound shows as off.
    bool on = sound && sound->getSoundState();
    SetShown(soundImg[0].Get(), false);
    SetShown(soundImg[1].Get(), false);
    SetShown(soundImg[on ? 0 : 1].Get(), true);
}
