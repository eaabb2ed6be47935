#include "game/GameController.h"

#include <utility>

#include "camera/CameraFollow.h"
#include "camera/CameraHandle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Events.h"
#include "fighters/RoleControl.h"
#include "game/GameDefine.h"
#include "game/GamePanel.h"
#include "game/GlobalHandle.h"

void GameController::Awake() {
    engine::Scene& scene = gameObject().scene();

    // 1. The camera onto its look target.
    if (cameraHandle) cameraHandle->ResetCamera(cameraFollow.Get());

    // 2. The hub, on the first load only: beside this top-level object, so it can survive scene loads,
    // at the main camera's position.
    if (!scene.FindWithTag(GlobalHandle::kTag)) {
        engine::GameObject* hub = scene.Instantiate(globalObj, transform().Parent());
        engine::GameObject* camera = scene.FindWithTag(kMainCameraTag);
        if (hub && camera) hub->transform().SetPosition(camera->transform().Position());
    }

    // 3. The rig follows from now on.
    if (cameraHandle) cameraHandle->cameraState = CameraState::Normal;

    // 4. The level to stage (the hub's creation loaded the sequence).
    ::GameDefine* define = GlobalHandle::GameDefine();
    if (!define) {
        engine::Log("no level sequence: the hub is missing");
        return;
    }
    code_ = define->GetCurrentLevel();
    const int attackType = GameDefine::TypeOf(code_);
    const int actionID = GameDefine::ActionOf(code_);
    int scenery = GameDefine::SceneOf(code_);

    // 5. The scenery its last digit names; entry 0 past the end of the list.
    if (scenery < 0 || scenery >= static_cast<int>(gameSceneObj.size())) scenery = 0;
    if (!gameSceneObj.empty()) {
        scene.Instantiate(gameSceneObj[static_cast<size_t>(scenery)], sceneNode ? &sceneNode->transform() : nullptr);
    }
    engine::Device::ReleaseFreeMemory();
    engine::Events::Emit("level_start", {{"code", code_},
                                         {"level_index", define->GameLevel},
                                         {"attack_type", attackType},
                                         {"action_id", actionID},
                                         {"scenery", scenery},
                                         {"rss_kb", engine::Device::ResidentMemoryKB()},
                                         {"heap_kb", engine::Device::HeapInUseKB()}});

    // 6.-7. The defender at the origin, the attacker 1.5 in front of it with the level's attack.
    if (!roleControl) return;
    WireFight();
    roleControl->RegShowDefenseRole(0, glm::vec3(0.0f));
    roleControl->RegShowAttackRole(0, glm::vec3(0.0f, 0.0f, 1.5f), attackType, actionID);
}

FightHost GameController::HubHost(engine::Component* fallback) {
    engine::Ref<engine::Component> spare(fallback);
    return FightHost{
        .delayCall =
            [spare](float seconds, std::function<void()> call, engine::Component* owner) {
                if (GlobalHandle* hub = GlobalHandle::Instance()) {
                    hub->DelayCall(seconds, std::move(call), engine::Ref<engine::Component>(owner));
                } else if (engine::Component* runner = owner ? owner : spare.Get()) {
                    runner->Invoke(seconds, std::move(call));
                }
            },
        .phoneVibration =
            [](const std::string& level) {
                if (GlobalHandle* hub = GlobalHandle::Instance()) hub->PhoneVibration(level);
            },
        .gameLevel =
            [] {
                ::GameDefine* define = GlobalHandle::GameDefine();
                return define ? define->GameLevel : -1;
            },
    };
}

void GameController::WireFight() {
    engine::Ref<GameController> self(this);
    roleControl->gameController = HubHost(this);
    roleControl->onAttackResolved = [self](const char* outcome) {
        if (self) self->FightResolved(outcome);
    };
    roleControl->onLevelWon = [self] {
        if (self) self->GameLevelWin();
    };
}

void GameController::FightResolved(const char* outcome) {
    nlohmann::json fields{{"outcome", outcome}};
    if (gamePanel) {
        gamePanel->FightInCollider();
        // The play screen keeps the count; it has just counted this attempt.
        fields["attempts"] = gamePanel->attackTimes;
    }
    engine::Events::Emit("attack_resolved", fields);
}

void GameController::ToHelpHimeFight(std::function<void()> readyFinishCall) {
    // The side view: straight to the right of the look target, 4.5 away, over 2 seconds.
    if (cameraHandle) cameraHandle->AdjustCameraLength(0.0f, 0.0f, -1.0f, 4.5f, 2.0f);
    if (roleControl) roleControl->ToHelpHimFight(std::move(readyFinishCall));
}

void GameController::GetRoleHandFootPos(glm::vec3& handPos, glm::vec3& footPos) {
    if (roleControl) roleControl->GetRoleHandFootPos(handPos, footPos);
}

void GameController::BeginMoveBodyBone(engine::HumanoidBone bodyBones, bool fromBegin) {
    if (roleControl) roleControl->BeginMoveBodyBone(bodyBones, fromBegin);
}

void GameController::MoveRoleBodyBone(glm::vec2 screenPos) {
    if (roleControl) roleControl->MoveRoleBodyBone(screenPos);
}

void GameController::EndMoveBodyBone() {
    if (roleControl) roleControl->EndMoveBodyBone();
}

void GameController::GameLevelWin() {
    if (gamePanel) gamePanel->GameLevelWin();
}

void GameController::FightInTouch() {
    if (gamePanel) gamePanel->FightInCollider();
}
