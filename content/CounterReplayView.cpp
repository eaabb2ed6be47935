#include "content/CounterReplayView.h"

#include "content/ui/UiBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "fighters/RoleControl.h"
#include "replay/CounterReplay.h"
#include "ui/MainPlanel_AutoFit.h"

namespace content {

CounterReplay* BuildCounterReplay(engine::Scene& scene, RoleControl* roles) {
    // Above the play screen and the fight's feedback, so the button stays pressable over them. Fitted to
    // the screen and its safe area as the play screen is, so both keep the reference layout's places.
    engine::GameObject* root = ui::ScreenCanvas(scene, "CounterReplay", 2);
    root->AddComponent<MainPlanel_AutoFit>();
    engine::RectTransform* panel = ui::Stretch(scene, "ReplayPanel", root->transform());
    panel->gameObject().AddComponent<MainPlanel_AutoFit>();
    // A card in the left of the screen (canvas units of 1080 x 1920): the picture on top, the clip button
    // on its own strip below it, all above the next button (up to 490) and below the win text.
    engine::RectTransform* frame = ui::Rect(scene, "ReplayFrame", panel->transform(), {0.0f, 0.0f}, {0.0f, 0.0f},
                                            {24.0f, 540.0f}, {336.0f, 685.0f});
    ui::Picture(*frame, "", {1.0f, 1.0f, 1.0f, 0.85f}, false);
    // The picture keeps the clip's 9:16.
    engine::RectTransform* picture = ui::Rect(scene, "ReplayPicture", frame->transform(), {0.5f, 1.0f}, {0.5f, 1.0f},
                                              {0.0f, -12.0f}, {312.0f, 555.0f});
    ui::Picture(*picture, "counter_replay", {1.0f, 1.0f, 1.0f, 1.0f}, false);
    engine::Text* clipText = nullptr;
    engine::Button* clip = ui::LabelledButton(scene, "ClipBtn", frame->transform(), {0.5f, 0.0f}, {0.5f, 0.0f},
                                              {0.0f, 12.0f}, {312.0f, 96.0f}, "", "Save clip", &clipText);
    // Its longest label ("Saving 99%") fits the plate with room on both sides.
    clipText->fontSize = 42;
    // A dark plate under the white label.
    if (auto* plate = clip->gameObject().GetComponent<engine::Image>()) plate->color = {0.12f, 0.16f, 0.25f, 0.85f};
    frame->gameObject().SetActive(false);
    CounterReplay* replay = root->AddComponent<CounterReplay>([&](CounterReplay& r) {
        r.roleControl = roles;
        r.view = frame;
        r.clipButton = clip;
        r.clipLabel = clipText;
    });
    engine::Ref<CounterReplay> self(replay);
    clip->onClick = [self] {
        if (self) self->SaveClip();
    };
    return replay;
}

}  // namespace content
