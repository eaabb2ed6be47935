#include "content/CounterReplayView.h"

#include "content/ui/UiBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "fighters/RoleControl.h"
#include "replay/CounterReplay.h"

namespace content {

CounterReplay* BuildCounterReplay(engine::Scene& scene, RoleControl* roles) {
    // Above the play screen and the fight's feedback, so the button stays pressable over them.
    engine::GameObject* root = ui::ScreenCanvas(scene, "CounterReplay", 2);
    engine::Transform& at = root->transform();
    // Left of the figures and clear of the win text and the next button (canvas units of 1080 x 1920).
    engine::RectTransform* frame =
        ui::Rect(scene, "ReplayFrame", at, {0.0f, 0.0f}, {0.0f, 0.0f}, {24.0f, 470.0f}, {372.0f, 652.0f});
    ui::Picture(*frame, "", {1.0f, 1.0f, 1.0f, 0.85f}, false);
    engine::RectTransform* picture =
        ui::Span(scene, "ReplayPicture", frame->transform(), {0.0f, 0.0f}, {1.0f, 1.0f}, {-12.0f, -12.0f});
    ui::Picture(*picture, "counter_replay", {1.0f, 1.0f, 1.0f, 1.0f}, false);
    engine::Button* clip = ui::LabelledButton(scene, "ClipBtn", frame->transform(), {0.5f, 0.0f}, {0.5f, 1.0f},
                                              {0.0f, -10.0f}, {340.0f, 110.0f}, "", "Save clip", nullptr);
    // A dark plate under the white label.
    if (auto* plate = clip->gameObject().GetComponent<engine::Image>()) plate->color = {0.12f, 0.16f, 0.25f, 0.85f};
    frame->gameObject().SetActive(false);
    CounterReplay* replay = root->AddComponent<CounterReplay>([&](CounterReplay& r) {
        r.roleControl = roles;
        r.view = frame;
        r.clipButton = clip;
    });
    engine::Ref<CounterReplay> self(replay);
    clip->onClick = [self] {
        if (self) self->SaveClip();
    };
    return replay;
}

}  // namespace content
