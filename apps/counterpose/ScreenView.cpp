/*
 * Resolves a screen name to a rectangle in the live scene, then reports its centre or whether it
 * is active. CenterOf and Shown try the same sources in turn: ad display, counter replay, play
 * panel. Only the panel is cached, in the mutable panel_, so const queries can refresh it.
 * Anything not found travels on as null and ends as nullopt or false.
 */
#include "apps/counterpose/ScreenView.h"

#include "engine/ads/DesktopAdDisplay.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/GamePanel.h"
#include "replay/CounterReplay.h"

namespace app {

GamePanel* ScreenView::Panel() const {
    // A panel marked for destruction can still be reachable through the handle, so it counts as
    // gone and the search below looks for its successor.
    if (GamePanel* p = panel_.Get(); p && !p->IsDestroyPending()) return p;
    for (engine::GameObject* root : scene_->RootObjects()) {
        if (GamePanel* p = root->GetComponentInChildren<GamePanel>()) {
            if (p->IsDestroyPending()) continue;
            panel_.Reset(p);
            return p;
        }
    }
    return nullptr;
}

namespace {

// Accepts null, so callers can pass an unset reference straight through.
engine::RectTransform* RectOf(engine::Component* c) {
    return c ? c->gameObject().GetComponent<engine::RectTransform>() : nullptr;
}

engine::RectTransform* Element(GamePanel& p, const std::string& name) {
    if (name == "help") return RectOf(p.helpBtn.Get());
    if (name == "hand") return p.touchHandImg.Get();
    if (name == "foot") return p.touchFootImg.Get();
    if (name == "next") return RectOf(p.nextBtn.Get());
    if (name == "skip") return RectOf(p.btnJumpNext.Get());
    if (name == "vibration") return RectOf(p.zhengdongBtn.Get());
    if (name == "sound") return RectOf(p.soundBtn.Get());
    return nullptr;
}

}  // namespace

engine::RectTransform* ScreenView::ReplayElement(const std::string& name) const {
    if (name != "clip") return nullptr;
    engine::GameObject* go = scene_->Find("CounterReplay");
    CounterReplay* replay = go ? go->GetComponentInChildren<CounterReplay>() : nullptr;
    return replay ? RectOf(replay->clipButton.Get()) : nullptr;
}

engine::RectTransform* ScreenView::AdElement(const std::string& name) const {
    engine::ads::DesktopAdDisplay* display = engine::ads::DesktopAdDisplay::Find(*scene_);
    if (!display) return nullptr;
    if (name == "ad") return display->fullScreen.Get();
    if (name == "ad_close") return RectOf(display->closeBtn.Get());
    if (name == "banner") return display->banner.Get();
    return nullptr;
}

// "clip" gets null from AdElement; with no replay in the scene it also falls through Element,
// which doesn't know the name, and yields nullopt.
std::optional<glm::vec2> ScreenView::CenterOf(const std::string& name) const {
    if (engine::RectTransform* ad = AdElement(name)) return ad->ScreenCenter();
    if (engine::RectTransform* r = ReplayElement(name)) return r->ScreenCenter();
    GamePanel* p = Panel();
    engine::RectTransform* r = p ? Element(*p, name) : nullptr;
    if (!r) return std::nullopt;
    return r->ScreenCenter();
}

bool ScreenView::Shown(const std::string& name) const {
    if (engine::RectTransform* ad = AdElement(name)) return ad->gameObject().activeInHierarchy();
    if (engine::RectTransform* r = ReplayElement(name)) return r->gameObject().activeInHierarchy();
    GamePanel* p = Panel();
    engine::RectTransform* r = p ? Element(*p, name) : nullptr;
    // An inactive parent also makes the element count as not shown, although CenterOf still gives
    // its position.
    return r && r->gameObject().activeInHierarchy();
}

}  // namespace app
