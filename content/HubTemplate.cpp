#include "content/HubTemplate.h"

#include "game/GameDefine.h"
#include "game/GlobalHandle.h"
#include "online/PlatformMessage.h"
#include "storage/SQL.h"

namespace content {

engine::Template HubTemplate() {
    return {[](engine::Scene& scene, engine::Transform* parent) {
        engine::GameObject* hub = scene.CreateGameObject("GlobalHandle", parent);
        hub->tag = GlobalHandle::kTag;
        // The hub registers itself first; its children's creation steps reach it.
        hub->AddComponent<GlobalHandle>();
        engine::Transform* at = &hub->transform();
        scene.CreateGameObject("SQL", at)->AddComponent<SQL>();
        scene.CreateGameObject("GameDefine", at)->AddComponent<GameDefine>();
        scene.CreateGameObject("PlatformMessage", at)->AddComponent<PlatformMessage>();
        return hub;
    }};
}

}  // namespace content
