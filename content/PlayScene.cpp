#include "content/PlayScene.h"

#include "content/HubTemplate.h"
#include "game/GameController.h"

namespace content {

void BuildPlayScene(engine::Scene& scene) {
    engine::GameObject* root = scene.CreateGameObject("GameController");
    root->AddComponent<GameController>([](GameController& c) { c.globalObj = HubTemplate(); });
}

}  // namespace content
