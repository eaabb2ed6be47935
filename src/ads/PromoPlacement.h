#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "ads/PromoList.h"
#include "ads/PromoShowLayer.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

class SelfGameAD;
namespace engine {
class Transform;
}

/// Places the promotion view and shows the promoted games in turn across views and runs: each
/// placement shows the entry at `currentShowAD` and stores the next index under "SelfGameShowAD". A game
/// whose video does not play gives its turn to the next one. The list it shows is `promo`, which the
/// list's keeper fills; it starts with the built-in default (`defaultData`).
class PromoPlacement : public PromoShowLayer {
public:
    /// Index of the next entry to show; read from "SelfGameShowAD" when created.
    int currentShowAD = 0;
    /// The games shown, in order.
    PromoList promo;
    /// Template of the view, instantiated on demand.
    engine::Template AdShowObj;
    /// The view currently placed; empty when none.
    engine::Ref<SelfGameAD> currentAD;
    /// Parent the view is placed under; empty after removal.
    engine::Ref<engine::Transform> lastSaveTrans;
    /// The view's anchor, as fractions of the parent.
    glm::vec2 lastPos{0.0f};
    /// The running placement routine's number; 0 when none runs.
    int inShowADFun = 0;
    /// The built-in promotion data (Base64 JSON), set with the template.
    std::string defaultData;

    void Awake() override;
    void RegADShowLayer(engine::RectTransform* adParent, float xPos, float yPos) override;
    void RemoveADLayer() override;

    /// Shows the entry whose turn it is in the placed view and passes the turn on.
    void ShowTurnAD();

private:
    engine::Routine BeginShowAD(engine::Ref<engine::Transform> adParent, glm::vec2 pos, int run);
    /// The shown game's video did not play: the next game takes the view.
    void VideoFailed();
    int runs_ = 0;
    int failedInRow_ = 0;
};
