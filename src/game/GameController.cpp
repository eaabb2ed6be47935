#include "game/GameController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Events.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"

void GameController::Awake() {
    engine::Scene& scene = gameObject().scene();
    if (!scene.FindWithTag(GlobalHandle::kTag)) {
        // Created beside this (top-level) object, so it can survive scene loads.
        scene.Instantiate(globalObj, transform().Parent());
    }
    ::GameDefine* define = GlobalHandle::GameDefine();
    if (!define) {
        engine::Log("no level sequence: the hub is missing");
        return;
    }
    code_ = define->GetCurrentLevel();
    engine::Events::Emit("level_start", {{"code", code_}, {"level_index", define->GameLevel}});
}
