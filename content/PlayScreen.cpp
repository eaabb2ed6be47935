// The play screen and the fight's feedback as templates: layouts in canvas units of the 1080 x 1920
// reference screen, origin bottom-left, each element wired to its component.
#include "content/PlayScreen.h"

#include <array>
#include <vector>

#include "audio/Sound.h"
#include "content/ui/UiBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "fighters/RoleControl.h"
#include "game/FightFeedback.h"
#include "game/GamePanel.h"
#include "game/GlobalHandle.h"
#include "input/TouchControl.h"
#include "ui/MainPlanel_AutoFit.h"

namespace content {

// Works in three passes: the widgets, then one GamePanel that receives them, then the click
// handlers, which need the finished panel. Among siblings the creation order is also the stacking
// order, later ones on top, so moving a block changes what covers what and which element gets a
// press.
GamePanel* BuildPlayScreen(engine::Scene& scene, TouchControl* touch) {
    engine::GameObject* canvasObj = ui::ScreenCanvas(scene, "GameCanvas", 0);
    // A scene that already has an event system keeps it; a second one would handle the same input
    // again.
    if (!scene.Find("EventSystem")) scene.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();

    // Phone screens: the scaler fits the reference layout by the screen's proportions, and the panel
    // keeps to the safe area (notches, rounded corners).
    canvasObj->AddComponent<MainPlanel_AutoFit>();
    engine::RectTransform* panelRect = ui::Stretch(scene, "GamePanel", canvasObj->transform());
    panelRect->gameObject().AddComponent<MainPlanel_AutoFit>();
    engine::Transform& root = panelRect->transform();

    // Stretch makes a rectangle that fills the panel, and Set then replaces it with a fixed box.
    // With anchor and pivot both at the top centre, the offset of -200 puts the label's upper edge
    // 200 units below the panel's top and its lower edge 340 below.
    engine::Text* levelText = ui::Label(*ui::Stretch(scene, "GameLevel", root), "Level 1", 88);
    levelText->gameObject().GetComponent<engine::RectTransform>()->Set({0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f},
                                                                       {0.0f, -200.0f}, {800.0f, 140.0f});
    engine::Text* winLabel = ui::Label(*ui::Stretch(scene, "WinText", root), "You win!", 120);
    // Centred at 72% of the panel's height: on a panel 1920 units high that is about 1382 units
    // above its foot.
    winLabel->gameObject().GetComponent<engine::RectTransform>()->Set({0.5f, 0.72f}, {0.5f, 0.72f}, {0.5f, 0.5f},
                                                                      {0.0f, 0.0f}, {900.0f, 220.0f});
    winLabel->gameObject().SetActive(false);

    // The markers and the pointing hand sit below the buttons, so buttons stay pressable over them.
    engine::RectTransform* hand = ui::Rect(scene, "TouchHand", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {190.0f, 190.0f});
    ui::Picture(*hand, "marker_hand", {0.3f, 0.8f, 1.0f, 0.8f});
    engine::RectTransform* foot = ui::Rect(scene, "TouchFoot", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {190.0f, 190.0f});
    ui::Picture(*foot, "marker_foot", {1.0f, 0.6f, 0.2f, 0.8f});
    // The pivot is off centre: in a picture of 160 x 160 it lies 48 units from the left and 16
    // below the top. Positioning the hand therefore places that spot, not the middle of the
    // picture.
    engine::RectTransform* pointer =
        ui::Rect(scene, "PointingHand", root, {0.5f, 0.5f}, {0.3f, 0.9f}, {}, {160.0f, 160.0f});
    // Two things hold the hand back at first, the zero alpha here and the inactive object below;
    // both must change before it can be seen.
    engine::Image* pointerImg = ui::Picture(*pointer, "pointing_hand", {1.0f, 1.0f, 1.0f, 0.0f});
    pointer->gameObject().SetActive(false);

    std::vector<engine::Ref<engine::ParticleEffect>> particles;
    // One emitter on each side of the win text, at 30% and 70% of the panel's width and level with
    // the text's centre. A change to the text's height of 0.72 needs the same change here.
    for (float x : {0.3f, 0.7f}) {
        engine::RectTransform* p = ui::Rect(scene, "WinParticle", root, {x, 0.72f}, {0.5f, 0.5f}, {}, {10.0f, 10.0f});
        // The side picks the seed, 11 for the left and 23 for the right, so the pair does not
        // start from the same one.
        particles.emplace_back(p->gameObject().AddComponent<engine::ParticleEffect>(
            [x](engine::ParticleEffect& e) { e.seed = x < 0.5f ? 11u : 23u; }));
    }

    // The button calls below fill these through their last argument, because the panel takes the
    // labels as well as the buttons.
    engine::Text* helpLabel = nullptr;
    engine::Text* nextLabel = nullptr;
    engine::Text* skipLabel = nullptr;
    engine::Button* help = ui::LabelledButton(scene, "HelpBtn", root, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 300.0f},
                                              {560.0f, 190.0f}, "button_help", "Help him!", &helpLabel);
    // Takes exactly the same rectangle as the help button. Being created later, it lies on top
    // whenever both are active.
    engine::Button* next = ui::LabelledButton(scene, "NextBtn", root, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 300.0f},
                                              {560.0f, 190.0f}, "button_next", "Next", &nextLabel);
    engine::Button* skip = ui::LabelledButton(scene, "JumpBtn", root, {1.0f, 0.0f}, {1.0f, 0.0f}, {-60.0f, 110.0f},
                                              {300.0f, 140.0f}, "button_skip", "Skip", &skipLabel);
    helpLabel->color.w = 0.0f;  // the pulse fades it in
    // The help plate carries a plus sign on its left: the label takes the rest.
    helpLabel->gameObject().GetComponent<engine::RectTransform>()->Set({0.2f, 0.0f}, {0.97f, 1.0f}, {0.5f, 0.5f},
                                                                       {0.0f, 0.0f}, {0.0f, 0.0f});
    // The round toggles in the top-left corner, each with its on and off icon.
    struct Toggle {
        engine::Button* button;
        // Index 0 is the on icon and index 1 the off icon; the panel receives the array in this
        // order.
        std::array<engine::Ref<engine::Image>, 2> icons;
    };
    // Builds one round button without a label and stacks both icons over its whole face. Neither
    // icon is hidden here, so until one is switched off they are drawn over each other.
    auto toggle = [&](const char* name, float x, const char* onName, const char* onSprite, const char* offName,
                      const char* offSprite) {
        engine::Button* button = ui::LabelledButton(scene, name, root, {0.0f, 1.0f}, {0.0f, 1.0f}, {x, -60.0f},
                                                    {150.0f, 150.0f}, "button_round", nullptr, nullptr);
        engine::Image* on = ui::Picture(*ui::Stretch(scene, onName, button->transform()), onSprite);
        engine::Image* off = ui::Picture(*ui::Stretch(scene, offName, button->transform()), offSprite);
        return Toggle{button, {engine::Ref<engine::Image>(on), engine::Ref<engine::Image>(off)}};
    };
    const Toggle vibrationToggle =
        toggle("ZhengdongBtn", 60.0f, "VibrationOn", "vibration_on", "VibrationOff", "vibration_off");
    // The first toggle covers 60 to 210 units from the left edge and this one 240 to 390, which
    // leaves a gap of 30.
    const Toggle soundToggleParts = toggle("SoundBtn", 240.0f, "SoundOn", "sound_on", "SoundOff", "sound_off");
    engine::Button* vibration = vibrationToggle.button;
    engine::Button* soundToggle = soundToggleParts.button;

    // The initialiser captures the local variables by reference, so it has to run before this
    // function returns. Deferring it would leave it reading dead pointers.
    GamePanel* panel = panelRect->gameObject().AddComponent<GamePanel>([&](GamePanel& g) {
        g.helpText = helpLabel;
        g.helpBtn = help;
        g.nextBtn = next;
        g.nextText = nextLabel;
        g.winText = winLabel;
        g.gameLevelText = levelText;
        g.zhengdongBtn = vibration;
        g.zhengdongImg = vibrationToggle.icons;
        g.touchHandImg = hand;
        g.touchFootImg = foot;
        g.touchControl = touch;
        g.winParticle = particles;
        g.handTrans = pointer;
        g.handImg = pointerImg;
        g.btnJumpNext = skip;
        g.btnJumpNextTxt = skipLabel;
        g.soundBtn = soundToggle;
        g.soundImg = soundToggleParts.icons;
    });
    // The handlers hold this checked reference instead of the raw pointer, so a click that comes
    // after the panel is gone does nothing.
    engine::Ref<GamePanel> self(panel);
    help->onClick = [self] {
        if (self) self->Btn_ClickToHelp();
    };
    next->onClick = [self] {
        if (self) self->GameNextLevel();
    };
    skip->onClick = [self] {
        if (self) self->GameJumpLevel();
    };
    vibration->onClick = [self] {
        if (self) self->btn_ChangeZhengdong();
    };
    soundToggle->onClick = [self] {
        if (self) self->btn_ChangeSound();
    };
    // Every other button clicks first (the sound toggle confirms itself).
    for (engine::Button* button : {help, next, skip, vibration}) {
        // Moves the handler assigned above into the new one and calls it after the sound. The
        // handlers must therefore be set before this loop: one assigned later would replace the
        // wrapper and lose the sound, while an empty one would leave the sound alone.
        button->onClick = [call = std::move(button->onClick)] {
            GlobalHandle::PlayEffect(&Sound::Sound_Btn);
            if (call) call();
        };
    }
    return panel;
}

// Makes three pictures and gives them to the component on the canvas root. Sorting order 1 puts
// them over the play screen at 0 and under the counter replay at 2. Within the canvas the impact
// mark comes last, so it draws over the ring and the flash.
FightFeedback* BuildFightFeedback(engine::Scene& scene, RoleControl* roles, GamePanel* panel) {
    // Above the play screen: the ring surrounds its marker, the flash covers it.
    engine::GameObject* root = ui::ScreenCanvas(scene, "FightFeedback", 1);
    engine::Transform& at = root->transform();
    // White leaves a picture's own colours untinted, and the zero alpha keeps it invisible until
    // the alpha is raised.
    constexpr glm::vec4 kClear{1.0f, 1.0f, 1.0f, 0.0f};
    engine::RectTransform* flash = ui::Span(scene, "ScreenFlash", at, {0.0f, 0.0f}, {1.0f, 1.0f});
    engine::Image* flashImage = ui::Picture(*flash, "", kClear, false);
    engine::RectTransform* ring = ui::Span(scene, "CounterRing", at, {0.5f, 0.5f}, {0.5f, 0.5f}, glm::vec2(250.0f));
    engine::Image* ringPicture = ui::Picture(*ring, "counter_ring", kClear, false);
    engine::RectTransform* mark = ui::Span(scene, "ImpactMark", at, {0.5f, 0.5f}, {0.5f, 0.5f}, glm::vec2(300.0f));
    engine::Image* markPicture = ui::Picture(*mark, "impact_block", kClear, false);
    // Inactive as well as clear, so showing one takes both switching its object on and raising its
    // alpha.
    for (engine::RectTransform* r : {flash, ring, mark}) r->gameObject().SetActive(false);

    // The ring and the mark are passed as rectangle and image because they are placed over the
    // markers; the flash fills the canvas and needs only its image.
    return root->AddComponent<FightFeedback>([&](FightFeedback& f) {
        f.roleControl = roles;
        f.gamePanel = panel;
        f.impactMark = mark;
        f.impactImage = markPicture;
        f.screenFlash = flashImage;
        f.counterRing = ring;
        f.ringImage = ringPicture;
    });
}

}  // namespace content
