#include "content/ads/AdViewTemplates.h"

#include "content/ui/UiBuilder.h"
#include "engine/ads/DesktopAdDisplay.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "ui/MainPlanel_AutoFit.h"
#include "ui/OverlayCanvas.h"

namespace content {
namespace {

using engine::RectTransform;

constexpr glm::vec4 kBackdrop{0.06f, 0.07f, 0.10f, 0.97f};
constexpr glm::vec4 kCard{0.96f, 0.62f, 0.18f, 1.0f};
constexpr glm::vec4 kInk{0.12f, 0.12f, 0.14f, 1.0f};
constexpr glm::vec4 kStrip{0.93f, 0.93f, 0.90f, 1.0f};
constexpr glm::vec4 kMuted{0.75f, 0.77f, 0.80f, 1.0f};
// Above the overlays: on a phone the ad is a screen of its own over the whole app.
constexpr int kAdSortingOrder = kOverlaySortingOrder + 100;
// The banner's height in layout units: it stays under the play screen's lowest button (110 above the
// safe area's bottom edge, where the banner sits), the canvas scaled as the play screen's is.
constexpr float kBannerHeight = 100.0f;

}  // namespace

engine::Template AdViewTemplate() {
    return {[](engine::Scene& scene, engine::Transform* parent) {
        engine::GameObject* root = scene.CreateGameObject("AdView", parent);
        root->AddComponent<RectTransform>();
        // The play screen's fitting: a layout unit is the same number of pixels on both canvases.
        root->AddComponent<engine::CanvasScaler>([](engine::CanvasScaler& s) {
            s.matchWidthOrHeight = MainPlanel_AutoFit::MatchFor(engine::Screen::Size(), s.referenceResolution);
        });
        root->AddComponent<engine::Canvas>([](engine::Canvas& c) {
            c.sortingLayerName = kOverlayLayer;
            c.sortingOrder = kAdSortingOrder;
            c.planeDistance = 1.0f;
        });
        engine::Transform& at = root->transform();

        // The strip first: the full-screen view draws over it.
        RectTransform* banner = ui::Span(scene, "BannerAd", at, {0.0f, 0.0f}, {1.0f, 0.0f});
        banner->Set({0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, kBannerHeight});
        ui::Picture(*banner, "", kStrip, false);
        ui::Label(*ui::Stretch(scene, "BannerText", banner->transform()), "Test banner ad", 40, kInk);

        // The backdrop is a button of its own: presses anywhere on the ad stop at it.
        RectTransform* full = ui::Stretch(scene, "FullScreenAd", at);
        ui::Picture(*full, "", kBackdrop);
        full->gameObject().AddComponent<engine::Button>();
        RectTransform* card =
            ui::Span(scene, "AdCard", full->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {880.0f, 880.0f});
        ui::Picture(*card, "", kCard, false);
        engine::Text* title = ui::Label(*ui::Stretch(scene, "AdTitle", card->transform()), "", 72, kInk);
        RectTransform* note = ui::Span(scene, "AdNote", full->transform(), {0.5f, 0.2f}, {0.5f, 0.2f}, {900.0f, 90.0f});
        ui::Label(*note, "Test ad", 44, kMuted);
        RectTransform* count = ui::Rect(scene, "AdCountdown", full->transform(), {1.0f, 1.0f}, {1.0f, 1.0f},
                                        {-60.0f, -60.0f}, {360.0f, 140.0f});
        engine::Text* countdown = ui::Label(*count, "", 48, kMuted);
        engine::Text* closeLabel = nullptr;
        engine::Button* close = ui::LabelledButton(scene, "AdClose", full->transform(), {1.0f, 1.0f}, {1.0f, 1.0f},
                                                   {-60.0f, -60.0f}, {140.0f, 140.0f}, "", "X", &closeLabel);
        if (closeLabel) closeLabel->color = kInk;

        root->AddComponent<engine::ads::DesktopAdDisplay>([&](engine::ads::DesktopAdDisplay& d) {
            d.fullScreen = full;
            d.title = title;
            d.countdown = countdown;
            d.closeBtn = close;
            d.banner = banner;
        });
        close->onClick = [display = engine::Ref<engine::ads::DesktopAdDisplay>(
                              root->GetComponent<engine::ads::DesktopAdDisplay>())] {
            if (display) display->PressClose();
        };
        full->gameObject().SetActive(false);
        banner->gameObject().SetActive(false);
        return root;
    }};
}

}  // namespace content
