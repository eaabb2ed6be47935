#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class RectTransform;
class Scene;
class Text;
}  // namespace engine

namespace engine::ads {

/// Draws what the desktop ad SDK shows, as views in the game's own window: the full-screen ad over
/// everything (its kind, a countdown, then a close button; the whole screen takes the presses meanwhile)
/// and the banner strip at the bottom of the safe area. It mirrors the SDK every frame and never decides anything
/// itself; the close button is the person's way out. Without the desktop SDK it shows nothing.
class DesktopAdDisplay final : public Component {
public:
    Ref<RectTransform> fullScreen;  ///< the full-screen view (its backdrop takes every press)
    Ref<Text> title;                ///< what kind of ad is up
    Ref<Text> countdown;            ///< seconds until the close button
    Ref<Button> closeBtn;           ///< closes the ad once shown
    Ref<RectTransform> banner;      ///< the strip at the bottom of the safe area

    /// After the game's updates, so the frame drawn shows this frame's state.
    void LateUpdate() override;
    void Start() override { LateUpdate(); }

    /// The display of a scene (on the hub, so it outlives reloads), or nullptr.
    static DesktopAdDisplay* Find(Scene& scene);
    /// The close button's press.
    void PressClose();
    /// Puts the banner on the bottom edge of the screen's safe area, across its width.
    void PlaceBanner();
};

}  // namespace engine::ads
