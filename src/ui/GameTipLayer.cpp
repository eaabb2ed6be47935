#include "ui/GameTipLayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/OverlayCanvas.h"

namespace {

// The overlay's root: the grandparent of "tipImg" (or the top of a shallower tree).
engine::GameObject& TipRoot(engine::GameObject& tip) {
    engine::Transform* t = &tip.transform();
    for (int up = 0; up < 2 && t->Parent(); ++up) t = t->Parent();
    return t->gameObject();
}

engine::Routine RemoveLater(GameTipLayer* tip) {
    co_await engine::WaitSeconds{GameTipLayer::kStaySeconds};
    // Runs on the tip itself, so the tip is alive whenever this resumes.
    if (tip->removeCall) {
        auto call = tip->removeCall;
        call();
    }
    engine::GameObject& root = TipRoot(tip->gameObject());
    if (!root.IsDestroyPending()) root.scene().Destroy(&root);
}

}  // namespace

void GameTipLayer::Start() { PlaceOverlayCanvas(TipRoot(gameObject())); }

void GameTipLayer::SetAnchorY(float y) {
    if (auto* rect = gameObject().GetComponent<engine::RectTransform>()) rect->SetAnchors({0.5f, y});
}

void GameTipLayer::UpdateTipText(const std::string& showTip, std::function<void()> finishCall) {
    if (engine::Text* text = nodeTipText.Get()) text->text = showTip;
    SetAnchorY(0.4f);
    removeCall = std::move(finishCall);
    TipLayerState = 0;
    CurrentPostY = 0.4f;
}

void GameTipLayer::Update() {
    if (TipLayerState != 0) return;
    CurrentPostY += 0.02f;
    // A small margin: five float steps of 0.02 from 0.4 land a hair under 0.5.
    if (CurrentPostY >= 0.5f - 1e-4f) {
        CurrentPostY = 0.5f;
        TipLayerState = 1;
        StartRoutine(RemoveLater(this));
    }
    SetAnchorY(CurrentPostY);
}
