#include "content/HubTemplate.h"

#include <string>
#include <vector>

#include "ads/AD.h"
#include "audio/Sound.h"
#include "audio/SoundClipLoader.h"
#include "content/ads/AdViewTemplates.h"
#include "content/ads/PromoTemplates.h"
#include "content/attacks/AttackCatalogue.h"
#include "content/overlays/OverlayTemplates.h"
#include "content/sounds/SoundClips.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"
#include "online/PlatformMessage.h"
#include "online/Web.h"
#include "storage/SQL.h"

namespace content {

bool PlayableLevelCode(int code) {
    if (code == GameDefine::kIntroLevel) return true;
    auto catalogue = AttackCatalogue::Shared();
    if (!catalogue || code < 0) return false;
    const int type = GameDefine::TypeOf(code);
    const int action = GameDefine::ActionOf(code);
    return type < AttackCatalogue::kTypeCount && action < static_cast<int>(catalogue->Table(type).size());
}

engine::Template HubTemplate() {
    return {[](engine::Scene& scene, engine::Transform* parent) {
        engine::GameObject* hub = scene.CreateGameObject("GlobalHandle", parent);
        hub->tag = GlobalHandle::kTag;
        // The hub registers itself first; its children's creation steps reach it.
        hub->AddComponent<GlobalHandle>([](GlobalHandle& h) {
            h.gameTipShow = GameTipTemplate();
            h.gameWaitShow = GameWaitTemplate();
            h.gameAlertShow = GameAlertTemplate();
        });
        engine::Transform* at = &hub->transform();
        // The store first: the level sequence reads its record while it is created.
        scene.CreateGameObject("SQL", at)->AddComponent<SQL>();
        // The level sequence checks its codes against the catalogue, which it cannot see itself.
        scene.CreateGameObject("GameDefine", at)->AddComponent<GameDefine>([](GameDefine& d) {
            d.isPlayable = [](int code) { return PlayableLevelCode(code); };
        });
        Sound* sound = scene.CreateGameObject("Sound", at)->AddComponent<Sound>([](Sound& s) {
            std::vector<std::string> files;
            for (int id = 0; id < static_cast<int>(kSoundClips.size()); ++id) files.push_back(SoundClipPath(id));
            LoadSoundClips(s, files, SoundClipPath(kButtonClickId));
        });
        // The switch the player left (on for a fresh install); the player itself starts off.
        sound->RestoreSoundState();
        // The ad client after the sound player: it initialises the SDK and preloads an app-open ad.
        engine::GameObject* ads = scene.CreateGameObject("AD", at);
        ads->AddComponent<AD>();
        scene.Instantiate(AdViewTemplate(), &ads->transform());
        // After the store: the server client plugs itself into the star ledger.
        scene.CreateGameObject("Web", at)->AddComponent<Web>();
        scene.CreateGameObject("PlatformMessage", at)->AddComponent<PlatformMessage>();
        AddPromoChild(scene, *at);
        return hub;
    }};
}

}  // namespace content
