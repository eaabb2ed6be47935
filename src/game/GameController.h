#pragma once

#include <functional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/HumanoidBone.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "fighters/FightHost.h"

class CameraFollow;
class CameraHandle;
class GamePanel;
class RoleControl;

/// The play scene's root controller. Its creation step makes sure the service hub exists, reads the
/// current level code, builds the scenery it names and has the fight coordinator build both fighters.
/// During the level it relays requests between the play screen, the camera rig and the coordinator.
class GameController : public engine::Component {
public:
    /// Tag of the object whose position is the main camera's.
    static constexpr const char* kMainCameraTag = "MainCamera";

    /// Template of the service hub.
    engine::Template globalObj;
    /// The camera's look target.
    engine::Ref<CameraFollow> cameraFollow;
    /// The camera rig.
    engine::Ref<CameraHandle> cameraHandle;
    /// The stage sceneries, indexed by the level code's last digit (entry 0 when past the end).
    std::vector<engine::Template> gameSceneObj;
    /// Parent of the chosen scenery.
    engine::Ref<engine::GameObject> sceneNode;
    /// The play screen.
    engine::Ref<GamePanel> gamePanel;
    /// The fight coordinator.
    engine::Ref<RoleControl> roleControl;

    /// The bootstrap: hub, camera, scenery, fighters.
    void Awake() override;

    /// Help pressed: swings the camera to the side view and starts the ready phase; `readyFinishCall`
    /// runs one second into every attack.
    void ToHelpHimeFight(std::function<void()> readyFinishCall);
    /// World positions of the defender's left hand and left foot (the touch markers).
    void GetRoleHandFootPos(glm::vec3& handPos, glm::vec3& footPos);
    /// Forwarded to the coordinator.
    void BeginMoveBodyBone(engine::HumanoidBone bodyBones, bool fromBegin);
    /// Forwarded to the coordinator: finger movement since the previous frame, pixels.
    void MoveRoleBodyBone(glm::vec2 screenPos);
    /// Forwarded to the coordinator.
    void EndMoveBodyBone();
    /// Forwarded to the play screen: the level is won.
    void GameLevelWin();
    /// Forwarded to the play screen's FightInCollider: the attack is resolved.
    void FightInTouch();

    /// The code staged by this load of the play scene.
    int CurrentCode() const { return code_; }

    /// The fight's host over the service hub: its delayed calls, vibration and level index (a delay
    /// runs on `fallback` when there is no hub).
    static FightHost HubHost(engine::Component* fallback);
    /// An attack was resolved ("block", "hit", "counter" or "end"): the play screen closes the touch and
    /// counts it, and the attempt is reported.
    void FightResolved(const char* outcome);

private:
    /// Gives the fight its host (the hub's delays, vibration and level) and subscribes to its reports.
    void WireFight();
    int code_ = 0;
};
