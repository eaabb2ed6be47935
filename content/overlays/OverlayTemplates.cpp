#include "content/overlays/OverlayTemplates.h"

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

// An element under `parent` spanning `lo`..`hi` of it (plus `size` beyond the span).
GameObject* Element(Scene& scene, GameObject* parent, const char* name, glm::vec2 lo, glm::vec2 hi,
                    glm::vec2 size = {0.0f, 0.0f}) {
    GameObject* go = scene.CreateGameObject(name, &parent->transform());
    go->AddComponent<RectTransform>([&](RectTransform& r) { r.Set(lo, hi, {0.5f, 0.5f}, {0.0f, 0.0f}, size); });
    return go;
}

// Plain rectangles of colour: the pictures come with the renderer's theme.
engine::Image* Fill(GameObject* go, glm::vec4 colour) {
    return go->AddComponent<engine::Image>([&](engine::Image& i) { i.color = colour; });
}

engine::Text* Label(GameObject* go, int size, glm::vec4 colour) {
    return go->AddComponent<engine::Text>([&](engine::Text& t) {
        t.fontSize = size;
        t.color = colour;
    });
}

}  // namespace

engine::Template GameTipTemplate() {
    return {[](Scene& scene, Transform* parent) {
        GameObject* root = CanvasRoot(scene, parent, "GameTipShow");
        GameObject* panel = Element(scene, root, "Panel", {0.0f, 0.0f}, {1.0f, 1.0f});
        // The strip sits on one anchor point that the tip moves up the screen.
        GameObject* tipImg = Element(scene, panel, "tipImg", {0.5f, 0.4f}, {0.5f, 0.4f}, {900.0f, 140.0f});
        Fill(tipImg, {0.1f, 0.1f, 0.12f, 0.85f})->raycastTarget = false;
        GameObject* textObj = Element(scene, tipImg, "tipText", {0.0f, 0.0f}, {1.0f, 1.0f}, {-60.0f, 0.0f});
        engine::Text* text = Label(textObj, 44, {1.0f, 1.0f, 1.0f, 1.0f});
        text->raycastTarget = false;
        tipImg->AddComponent<GameTipLayer>([text](GameTipLayer& tip) { tip.nodeTipText = text; });
        return root;
    }};
}

engine::Template GameAlertTemplate() {
    return {[](Scene& scene, Transform* parent) {
        GameObject* root = CanvasRoot(scene, parent, "GameAlertShow");
        // The dimmed full screen stops presses from reaching what lies under the alert.
        GameObject* alert = Element(scene, root, "gameAlert", {0.0f, 0.0f}, {1.0f, 1.0f});
        Fill(alert, kDim);
        GameObject* box = Element(scene, alert, "alertBg", {0.5f, 0.5f}, {0.5f, 0.5f}, {860.0f, 560.0f});
        Fill(box, kBox);
        engine::Text* content = Label(Element(scene, box, "content", {0.08f, 0.36f}, {0.92f, 0.92f}), 46, kInk);
        GameObject* line = Element(scene, box, "midLine", {0.5f, 0.06f}, {0.5f, 0.30f}, {4.0f, 0.0f});
        Fill(line, {0.8f, 0.8f, 0.8f, 1.0f});

        GameObject* sureBtn = Element(scene, box, "sureBtn", {0.75f, 0.18f}, {0.75f, 0.18f}, {340.0f, 120.0f});
        Fill(sureBtn, kAccent);
        auto* sureButton = sureBtn->AddComponent<engine::Button>();
        engine::Text* sure = Label(Element(scene, sureBtn, "sureText", {0.0f, 0.0f}, {1.0f, 1.0f}), 44,
                                   {1.0f, 1.0f, 1.0f, 1.0f});
        sure->raycastTarget = false;
        // The cancel label is its own button, so hiding the label for a one-button alert hides the button.
        GameObject* cancelObj = Element(scene, box, "calcelText", {0.25f, 0.18f}, {0.25f, 0.18f}, {340.0f, 120.0f});
        engine::Text* cancel = Label(cancelObj, 44, kInk);
        auto* cancelButton = cancelObj->AddComponent<engine::Button>();

        auto* layer = alert->AddComponent<GameAlertLayer>([&](GameAlertLayer& a) {
            a.showContent = content;
            a.sureText = sure;
            a.calcelText = cancel;
            a.alertbackground = box->GetComponent<RectTransform>();
            a.sureBtnTrnas = sureBtn->GetComponent<RectTransform>();
            a.midLine = line->GetComponent<RectTransform>();
        });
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
        root->tag = kLoadWaitTag;
        GameObject* wait = Element(scene, root, "gameWait", {0.0f, 0.0f}, {1.0f, 1.0f});
        Fill(wait, {0.0f, 0.0f, 0.0f, 0.35f});
        GameObject* spinner = Element(scene, wait, "waitImg", {0.5f, 0.5f}, {0.5f, 0.5f}, {160.0f, 160.0f});
        Fill(spinner, {1.0f, 1.0f, 1.0f, 1.0f})->raycastTarget = false;
        wait->AddComponent<GameWait>(
            [spinner](GameWait& w) { w.gameWaitTran = spinner->GetComponent<RectTransform>(); });
        return root;
    }};
}

}  // namespace content
