/*
 * Each frame this copies the desktop ad SDK's state into the scene's views, keeping no ad state of
 * its own. LateUpdate asks Desktop() for the SDK, switches the full-screen and banner views, then
 * fills in the title, countdown and close button. PressClose sends the press to the SDK with the
 * current game time and mirrors the result at once.
 */
#include "engine/ads/DesktopAdDisplay.h"

#include <cmath>
#include <string>

#include "engine/ads/AdPlatform.h"
#include "engine/ads/DesktopAdSdk.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace engine::ads {
namespace {

void Show(Component* c, bool shown) {
    // Touches the object only when its state differs, so calling this every frame doesn't repeat
    // SetActive; a null view is skipped.
    if (c && c->gameObject().activeSelf() != shown) c->gameObject().SetActive(shown);
}

const char* TitleOf(FullScreenKind kind) {
    switch (kind) {
        case FullScreenKind::Interstitial:
            return "Interstitial ad";
        case FullScreenKind::Rewarded:
            return "Rewarded ad";
        case FullScreenKind::AppOpen:
            return "App-open ad";
    }
    return "";
}

}  // namespace

void DesktopAdDisplay::LateUpdate() {
    DesktopAdSdk* sdk = Desktop();
    const double now = Time::GameTimeExact();
    const bool up = sdk && sdk->FullScreen().has_value();
    Show(fullScreen.Get(), up);
    const bool bannerUp = sdk && sdk->BannerShown();
    Show(banner.Get(), bannerUp);
    if (bannerUp) PlaceBanner();
    // The banner is handled above this return because it can be up without a full-screen ad.
    if (!up) return;
    const FullScreenDisplay& shown = *sdk->FullScreen();
    if (title) title->text = TitleOf(shown.kind);
    const bool closable = sdk->CloseShown(now);
    Show(closeBtn.Get(), closable);
    if (countdown) {
        // Rounds up: with 2.3 s left it shows 3. The floor of 1 below keeps 0 from appearing
        // before the button does.
        const int left = static_cast<int>(std::ceil(shown.closableAt - now));
        countdown->text = closable ? (shown.rewarded ? "Reward granted" : "") : std::to_string(std::max(left, 1));
    }
}

void DesktopAdDisplay::PlaceBanner() {
    RectTransform* strip = banner.Get();
    if (!strip) return;
    // As a phone's anchored banner: on the bottom edge of the safe area, across its width, so no home
    // indicator or rounded corner covers it. The strip's parent is the canvas, which spans the screen.
    const glm::vec2 screen = Screen::Size();
    const glm::vec4 safe = Screen::SafeArea();
    // Both anchors share one y, so they fix the strip's bottom edge and width but give it no
    // height.
    strip->anchorMin = {safe.x / screen.x, safe.y / screen.y};
    strip->anchorMax = {(safe.x + safe.z) / screen.x, safe.y / screen.y};
}

void DesktopAdDisplay::PressClose() {
    if (DesktopAdSdk* sdk = Desktop()) sdk->PressClose(Time::GameTimeExact());
    LateUpdate();
}

DesktopAdDisplay* DesktopAdDisplay::Find(Scene& scene) {
    for (GameObject* root : scene.RootObjects()) {
        if (DesktopAdDisplay* d = root->GetComponentInChildren<DesktopAdDisplay>()) return d;
    }
    return nullptr;
}

}  // namespace engine::ads
