#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

/// The tip overlay (on "tipImg" under "Panel" under the canvas root): a short message that rises from
/// 40 % to 50 % of the screen height in five frames and removes its overlay 1.5 s later.
class GameTipLayer : public engine::Component {
public:
    /// Seconds the risen tip stays before it removes itself.
    static constexpr float kStaySeconds = 1.5f;

    /// The tip's text.
    engine::Ref<engine::Text> nodeTipText;
    /// Called just before the tip removes itself (may be empty).
    std::function<void()> removeCall;
    /// -1 not started, 0 rising, 1 risen.
    int TipLayerState = -1;
    /// The tip's vertical anchor, as a fraction of the screen height.
    float CurrentPostY = 0.0f;

    /// Shows `showTip` at 40 % height and starts the rise; `finishCall` runs before the removal.
    void UpdateTipText(const std::string& showTip, std::function<void()> finishCall);

    void Start() override;
    void Update() override;

private:
    void SetAnchorY(float y);
};
