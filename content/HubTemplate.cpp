#include "content/HubTemplate.h"

#include <string>
#include <vector>

#include "audio/Sound.h"
#include "audio/SoundClipLoader.h"
#include "content/overlays/OverlayTemplates.h"
#include "content/sounds/SoundClips.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"
#include "online/PlatformMessage.h"
#include "online/Web.h"
#include "storage/SQL.h"

namespace content {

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
        scene.CreateGameObject("GameDefine", at)->AddComponent<GameDefine>();
        Sound* sound = scene.CreateGameObject("Sound", at)->AddComponent<Sound>([](Sound& s) {
            std::vector<std::string> files;
            for (int id = 0; id < static_cast<int>(kSoundClips.size()); ++id) files.push_back(SoundClipPath(id));
            LoadSoundClips(s, files, SoundClipPath(kButtonClickId));
        });
        // The switch the player left (on for a fresh install); the player itself starts off.
        sound->RestoreSoundState();
        // After the store: the server client plugs itself into the star ledger.
        scene.CreateGameObject("Web", at)->AddComponent<Web>();
        scene.CreateGameObject("PlatformMessage", at)->AddComponent<PlatformMessage>();
        return hub;
    }};
}

}  // namespace content
