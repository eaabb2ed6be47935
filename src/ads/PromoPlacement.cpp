#include "ads/PromoPlacement.h"

#include "ads/SelfGameAD.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "game/GlobalHandle.h"
#include "storage/SQL.h"

void PromoPlacement::Awake() {
    currentShowAD = engine::Prefs::GetInt(kSelfGameShowADKey, 0);
    if (promo.adList.empty() && !defaultData.empty()) {
        if (auto list = ReadPromoData(defaultData, engine::Device::DataFolder())) promo = std::move(*list);
    }
}

void PromoPlacement::RegADShowLayer(engine::RectTransform* adParent, float xPos, float yPos) {
    lastSaveTrans.Reset(adParent ? &adParent->transform() : nullptr);
    lastPos = {xPos, yPos};
    // The view only shows for players whose ads flag is exactly 1.
    int showAD = 0;
    if (::SQL* sql = GlobalHandle::SQL()) {
        (void)sql->GetPlayerStar([&showAD](int, int flag) { showAD = flag; });
    }
    if (showAD != 1) return;
    inShowADFun = ++runs_;
    StartRoutine(BeginShowAD(lastSaveTrans, lastPos, inShowADFun));
}

void PromoPlacement::RemoveADLayer() {
    inShowADFun = 0;
    lastSaveTrans.Reset();
    if (currentAD) gameObject().scene().Destroy(&currentAD->gameObject());
    currentAD.Reset();
}

engine::Routine PromoPlacement::BeginShowAD(engine::Ref<engine::Transform> adParent, glm::vec2 pos, int run) {
    // 1. After this frame's layout.
    co_await engine::EndOfFrame{};
    if (inShowADFun != run) co_return;
    // 2. A new view hangs on `pos` of the parent; a placed one is reused where it is.
    if (!currentAD) {
        if (!adParent || !AdShowObj) {
            engine::Log("promotion: no parent or no view template to place");
            inShowADFun = 0;
            co_return;
        }
        engine::GameObject* view = gameObject().scene().Instantiate(AdShowObj, adParent.Get());
        SelfGameAD* ad = view ? view->GetComponent<SelfGameAD>() : nullptr;
        if (!ad) {
            engine::Log("promotion: the view template has no SelfGameAD");
            if (view) gameObject().scene().Destroy(view);
            inShowADFun = 0;
            co_return;
        }
        if (auto* rect = view->GetComponent<engine::RectTransform>()) rect->SetAnchors(pos);
        engine::Ref<PromoPlacement> self(this);
        ad->onVideoFailed = [self] {
            if (self) self->VideoFailed();
        };
        currentAD.Reset(ad);
    }
    // 3. The list may still be on its way.
    while (promo.adList.empty()) {
        co_await engine::WaitSeconds{1.0f};
        if (inShowADFun != run) co_return;
    }
    // 4-5. This placement's game, and the turn passed on.
    failedInRow_ = 0;
    ShowTurnAD();
    inShowADFun = 0;
}

void PromoPlacement::ShowTurnAD() {
    const int count = static_cast<int>(promo.adList.size());
    if (!currentAD || count == 0) return;
    // A stored index from a longer list wraps into this one.
    const int index = ((currentShowAD % count) + count) % count;
    currentShowAD = (index + 1) % count;
    engine::Prefs::SetInt(kSelfGameShowADKey, currentShowAD);
    currentAD->SetShowGifAD(promo.adList[index]);
}

void PromoPlacement::VideoFailed() {
    // Every game's video failed in a row: the view stays hidden rather than cycling for ever.
    if (++failedInRow_ >= static_cast<int>(promo.adList.size())) {
        engine::Log("promotion: no video of the " + std::to_string(promo.adList.size()) + " games plays");
        return;
    }
    ShowTurnAD();
}
