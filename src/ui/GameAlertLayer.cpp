/*
 * Runs a modal alert from its pop-in to its removal. Opening code fills in the texts and callback,
 * and both buttons then end in one shared close path that reports the choice and destroys the
 * whole overlay, not just this object. A flag lets only the first press through.
 */
#include "ui/GameAlertLayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/OverlayCanvas.h"

namespace {

// The alert's root: the parent of "gameAlert".
engine::GameObject& AlertRoot(engine::GameObject& alert) {
    engine::Transform* parent = alert.transform().Parent();
    return parent ? parent->gameObject() : alert;
}

}  // namespace

void GameAlertLayer::Start() {
    PlaceOverlayCanvas(AlertRoot(gameObject()));
    engine::RectTransform* box = alertbackground.Get();
    if (!box) return;
    engine::Transform* t = &box->transform();
    t->SetLocalScale(glm::vec3(0.8f));
    auto get = [t] { return t->LocalScale(); };
    auto set = [t](glm::vec3 s) { t->SetLocalScale(s); };
    // The box grows from 0.8 to 1.1 in 0.2 seconds, then settles at 1.0 in 0.1. The link to the
    // box's life token is needed because `get` and `set` hold a raw transform pointer.
    engine::Sequence::Create()
        .Append(engine::Tween::Scale(get, set, 1.1f, 0.2f).SetEase(engine::Ease::OutBack))
        .Append(engine::Tween::Scale(get, set, 1.0f, 0.1f))
        .SetLink(box->gameObject().LifeToken());
}

void GameAlertLayer::SetAlertContent(const std::string& content, const std::string& sure, const std::string& calcel,
                                     std::function<void(bool)> callBack) {
    alertBack = std::move(callBack);
    if (auto* t = showContent.Get()) t->text = content;
    if (auto* t = sureText.Get()) t->text = sure;
    if (auto* t = calcelText.Get()) t->text = calcel;
    // With a cancel text the two-button layout stays as built; the steps below are for a single
    // button.
    if (!calcel.empty()) return;
    if (auto* line = midLine.Get()) line->gameObject().SetActive(false);
    if (auto* t = calcelText.Get()) t->gameObject().SetActive(false);
    if (auto* btn = sureBtnTrnas.Get()) btn->SetAnchors({0.52f, 0.22f});
}

void GameAlertLayer::btn_Sure() { Close(true); }

void GameAlertLayer::btn_Calcel() { Close(false); }

void GameAlertLayer::Close(bool sure) {
    // A second press before the end-of-frame removal would report twice.
    if (closed_) return;
    closed_ = true;
    if (clickSound) clickSound();
    // An alert opened without a callback would crash on the press: report to no one instead.
    if (alertBack) {
        // Calling a copy keeps the running function alive even if it replaces alertBack.
        auto call = alertBack;
        call(sure);
    }
    engine::GameObject& root = AlertRoot(gameObject());
    // The callback may already have destroyed the overlay, so a pending removal is not requested
    // again.
    if (!root.IsDestroyPending()) root.scene().Destroy(&root);
}
