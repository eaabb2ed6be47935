/*
 * Builds the object trees of the tip, alert and wait overlays in code. Each function returns a
 * template whose callable creates a canvas root under the given parent, adds the pictures and
 * labels below it, and attaches the overlay's own component one or two levels down. That component
 * receives pointers to the parts it works with through the callback passed to AddComponent. Labels
 * start with empty text.
 */
#include "content/overlays/OverlayTemplates.h"

#include "content/ui/UiBuilder.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/GameAlertLayer.h"
#include "ui/GameOverlays.h"
#include "ui/GameTipLayer.h"
#include "ui/GameWait.h"
#include "ui/MainPlanel_AutoFit.h"

namespace content {
namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Scene;
using engine::Transform;

constexpr glm::vec4 kDim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr glm::vec4 kBox{0.97f, 0.97f, 0.95f, 1.0f};
constexpr glm::vec4 kInk{0.15f, 0.15f, 0.18f, 1.0f};
constexpr glm::vec4 kAccent{0.18f, 0.55f, 0.95f, 1.0f};

// A canvas covering the screen, scaled from the 1080 x 1920 layout and fitted to the screen's shape.
GameObject* CanvasRoot(Scene& scene, Transform* parent, const char* name) {
    GameObject* root = scene.CreateGameObject(name, parent);
    root->AddComponent<RectTransform>();
    root->AddComponent<engine::CanvasScaler>();
    root->AddComponent<engine::Canvas>();
    root->AddComponent<MainPlanel_AutoFit>();
    return root;
}

}  // namespace

engine::Template GameTipTemplate() {
    return {[](Scene& scene, Transform* parent) {
        GameObject* root = CanvasRoot(scene, parent, "GameTipShow");
        RectTransform* panel = ui::Stretch(scene, "Panel", root->transform());
        // The strip sits on one anchor point that the tip moves up the screen.
        RectTransform* tipImg =
            ui::Span(scene, "tipImg", panel->transform(), {0.5f, 0.4f}, {0.5f, 0.4f}, {900.0f, 140.0f});
        ui::Picture(*tipImg, "", {0.1f, 0.1f, 0.12f, 0.85f}, false);
        // Anchored to the whole strip and 60 units narrower, so the text gets 840 of the strip's
        // 900 units and keeps a margin at both ends.
        RectTransform* textObj =
            ui::Span(scene, "tipText", tipImg->transform(), {0.0f, 0.0f}, {1.0f, 1.0f}, {-60.0f, 0.0f});
        engine::Text* text = ui::Label(*textObj, "", 44);
        tipImg->gameObject().AddComponent<GameTipLayer>([text](GameTipLayer& tip) { tip.nodeTipText = text; });
        return root;
    }};
}

engine::Template GameAlertTemplate() {
    return {[](Scene& scene, Transform* parent) {
        GameObject* root = CanvasRoot(scene, parent, "GameAlertShow");
        // The dimmed full screen stops presses from reaching what lies under the alert.
        RectTransform* alert = ui::Stretch(scene, "gameAlert", root->transform());
        ui::Picture(*alert, "", kDim);
        RectTransform* box =
            ui::Span(scene, "alertBg", alert->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {860.0f, 560.0f});
        ui::Picture(*box, "", kBox);
        engine::Text* content =
            ui::Label(*ui::Span(scene, "content", box->transform(), {0.08f, 0.36f}, {0.92f, 0.92f}), "", 46, kInk);
        content->raycastTarget = true;
        // Anchored at half the width between 6% and 30% of the box height: 4 units wide and 0.24 *
        // 560 = 134.4 high. It ends below the message, which starts at 36%.
        RectTransform* line = ui::Span(scene, "midLine", box->transform(), {0.5f, 0.06f}, {0.5f, 0.30f}, {4.0f, 0.0f});
        ui::Picture(*line, "", {0.8f, 0.8f, 0.8f, 1.0f});

        // The two buttons mirror each other about the divider. With centred pivots in the 860-unit
        // box, this one spans x 475 to 815 and the cancel label 45 to 385, with the divider at 430
        // between them.
        RectTransform* sureBtn =
            ui::Span(scene, "sureBtn", box->transform(), {0.75f, 0.18f}, {0.75f, 0.18f}, {340.0f, 120.0f});
        ui::Picture(*sureBtn, "", kAccent);
        auto* sureButton = sureBtn->gameObject().AddComponent<engine::Button>();
        engine::Text* sure = ui::Label(*ui::Stretch(scene, "sureText", sureBtn->transform()), "", 44);
        // The cancel label is its own button, so hiding the label for a one-button alert hides the button.
        RectTransform* cancelObj =
            ui::Span(scene, "calcelText", box->transform(), {0.25f, 0.18f}, {0.25f, 0.18f}, {340.0f, 120.0f});
        engine::Text* cancel = ui::Label(*cancelObj, "", 44, kInk);
        // The cancel button has no picture of its own, so its text has to be the target that
        // presses hit.
        cancel->raycastTarget = true;
        auto* cancelButton = cancelObj->gameObject().AddComponent<engine::Button>();

        auto* layer = alert->gameObject().AddComponent<GameAlertLayer>([&](GameAlertLayer& a) {
            a.showContent = content;
            a.sureText = sure;
            a.calcelText = cancel;
            a.alertbackground = box;
            a.sureBtnTrnas = sureBtn;
            a.midLine = line;
        });
        // The click handlers are set last because they need the layer, which in turn needs the
        // finished parts. They hold a Ref and test it on each press, so a press does nothing once
        // the reference is empty.
        engine::Ref<GameAlertLayer> ref(layer);
        sureButton->onClick = [ref] {
            if (ref) ref->btn_Sure();
        };
        cancelButton->onClick = [ref] {
            if (ref) ref->btn_Calcel();
        };
        return root;
    }};
}

engine::Template GameWaitTemplate() {
    return {[](Scene& scene, Transform* parent) {
        GameObject* root = CanvasRoot(scene, parent, "GameWaitShow");
        // The tag goes on the canvas root, not on the child that carries GameWait, so a lookup by
        // tag yields the whole overlay.
        root->tag = kLoadWaitTag;
        RectTransform* wait = ui::Stretch(scene, "gameWait", root->transform());
        ui::Picture(*wait, "", {0.0f, 0.0f, 0.0f, 0.35f});
        RectTransform* spinner =
            ui::Span(scene, "waitImg", wait->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {160.0f, 160.0f});
        ui::Picture(*spinner, "", ui::kWhite, false);
        // GameWait sits on the full-screen node and is handed the spinner separately, so the
        // picture can turn without the dimmed background turning with it.
        wait->gameObject().AddComponent<GameWait>([spinner](GameWait& w) { w.gameWaitTran = spinner; });
        return root;
    }};
}

}  // namespace content
