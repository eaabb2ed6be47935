#include "content/PlayScene.h"

#include "camera/CameraFollow.h"
#include "camera/CameraHandle.h"
#include "camera/CameraRig.h"
#include "content/HubTemplate.h"
#include "content/animators/DefenderController.h"
#include "content/attacks/AttackCatalogue.h"
#include "content/figures/BodyTemplate.h"
#include "content/stages/StageTemplates.h"
#include "engine/core/GameObject.h"
#include "fighters/RoleAttackControl.h"
#include "fighters/RoleControl.h"
#include "game/GameController.h"
#include "game/GamePanel.h"
#include "input/TouchControl.h"

namespace content {

engine::Template AttackNodeTemplate() {
    return {[](engine::Scene& scene, engine::Transform* parent) {
        engine::GameObject* node = scene.CreateGameObject("AttackNode", parent);
        node->AddComponent<RoleAttackControl>([](RoleAttackControl& c) {
            std::shared_ptr<const AttackCatalogue> catalogue = AttackCatalogue::Shared();
            if (!catalogue) return;  // logged by the catalogue; the attacker then only idles
            std::vector<ActionClip>* tables[AttackCatalogue::kTypeCount] = {
                &c.animationElbowClip,  &c.animationHandDownClip, &c.animationHandDunClip, &c.animationHandMidClip,
                &c.animationHandTopClip, &c.animationHandClip,    &c.animationLegDownClip, &c.animationLegDunClip,
                &c.animationLegJumpClip, &c.animationLegMidClip,  &c.animationLegTopClip};
            for (int type = 0; type < AttackCatalogue::kTypeCount; ++type) *tables[type] = catalogue->Table(type);
            c.tipClip = catalogue->TipClip();
            c.moveLengthIndex = catalogue->MoveLengthIndex();
        });
        return node;
    }};
}

void BuildPlayScene(engine::Scene& scene) {
    // The root controller is wired while inactive: its creation step, the bootstrap, runs once the
    // rest of the scene exists and its references are set.
    engine::GameObject* root = scene.CreateGameObject("GameController");
    root->SetActive(false);
    GameController* controller = root->AddComponent<GameController>([](GameController& c) {
        c.globalObj = HubTemplate();
        c.gameSceneObj = StageTemplates();
    });

    CameraRig rig = BuildCameraRig(scene);
    engine::GameObject* sceneNode = scene.CreateGameObject("SceneNode");

    RoleControl* roles = scene.CreateGameObject("RoleControl")->AddComponent<RoleControl>([&](RoleControl& r) {
        r.roleAttackObj = AttackBodyTemplate();
        r.roleDefenseObj = DefenseBodyTemplate();
        r.attackNodeObj = AttackNodeTemplate();
        r.gameController = controller;
        r.defenseAnimatorController = DefenderController();
        if (std::shared_ptr<const AttackCatalogue> catalogue = AttackCatalogue::Shared()) {
            r.attackAnimatorController = catalogue->Controller();
        }
    });

    TouchControl* touch = scene.CreateGameObject("TouchControl")->AddComponent<TouchControl>();
    GamePanel* panel = GamePanel::BuildScreen(scene, touch);
    if (panel) panel->gameController = controller;

    controller->cameraFollow = rig.follow;
    controller->cameraHandle = rig.handle;
    controller->sceneNode = sceneNode;
    controller->gamePanel = panel;
    controller->roleControl = roles;
    root->SetActive(true);
}

}  // namespace content
