/*
 * Assembles one play scene and wires its parts to each other. BuildScene makes the root controller
 * inactive, builds the camera rig, fight coordinator, touch adapter, play screen and feedback
 * around it, and activates it last, so that its bootstrap finds the references set. The attack
 * data come from the shared catalogue, which may be missing; the fields it would fill then keep
 * their defaults. Two small adapters tie the main camera to the fighters: one converts points for
 * the defender's posing, the other passes the camera's view on so that onlookers can hide.
 */
#include "content/PlayScene.h"

#include "camera/CameraFollow.h"
#include "camera/CameraHandle.h"
#include "camera/CameraRig.h"
#include "camera/MainCamera.h"
#include "content/CounterReplayView.h"
#include "content/HubTemplate.h"
#include "content/PlayScreen.h"
#include "content/animators/DefenderController.h"
#include "content/attacks/AttackCatalogue.h"
#include "content/figures/BodyTemplate.h"
#include "content/stages/CameraRigValues.h"
#include "content/stages/StageTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Screen.h"
#include "fighters/LookSpeed.h"
#include "fighters/RoleAttackControl.h"
#include "fighters/RoleControl.h"
#include "fighters/RoleDefenseControl.h"
#include "game/FightFeedback.h"
#include "game/GameController.h"
#include "game/GamePanel.h"
#include "input/TouchControl.h"

namespace content {
namespace {

/// The defender's posing converts finger movement through the real main camera.
class MainCameraView final : public MainCameraProjection {
public:
    // The camera is looked up on each call because this object is static and outlives the scenes,
    // each of which builds its own rig. With no main camera, the side view's projection answers
    // instead.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const override {
        if (MainCamera* c = MainCamera::Main()) return c->WorldToScreenPoint(world);
        return SideViewProjection{}.WorldToScreenPoint(world);
    }
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const override {
        if (MainCamera* c = MainCamera::Main()) return c->ScreenToWorldPoint(screen);
        return SideViewProjection{}.ScreenToWorldPoint(screen);
    }
};

/// After the rig has placed the camera: onlookers that leave its view hide.
class OnlookerViewRelay final : public engine::Component {
public:
    int ExecutionOrder() const override { return 110; }  // after the camera rig (100)
    // Hands the camera over as plain values. Run before the rig's step, it would judge the
    // onlookers by the previous frame's camera pose.
    void LateUpdate() override {
        MainCamera* camera = MainCamera::Main();
        if (!camera) return;
        glm::vec2 size = engine::Screen::Size();
        LookSpeed::CameraView view;
        view.position = camera->transform().Position();
        view.rotation = camera->transform().Rotation();
        view.verticalFov = camera->fieldOfView;
        // A 1080 x 1920 screen gives 0.5625. A screen of zero height keeps the view's default
        // aspect instead of dividing by zero.
        view.aspect = size.y > 0 ? size.x / size.y : view.aspect;
        view.nearPlane = camera->nearClip;
        view.farPlane = camera->farClip;
        LookSpeed::UpdateVisibility(view);
    }
};

}  // namespace

engine::Template AttackNodeTemplate() {
    return {[](engine::Scene& scene, engine::Transform* parent) {
        engine::GameObject* node = scene.CreateGameObject("AttackNode", parent);
        node->AddComponent<RoleAttackControl>([](RoleAttackControl& c) {
            std::shared_ptr<const AttackCatalogue> catalogue = AttackCatalogue::Shared();
            if (!catalogue) return;  // logged by the catalogue; the attacker then only idles
            // One slot per attack type, in the catalogue's type order: table 0 goes to the elbow
            // clips, table 10 to the leg-top clips. Swapping two entries still compiles but gives
            // those types each other's clips.
            std::vector<ActionClip>* tables[AttackCatalogue::kTypeCount] = {
                &c.animationElbowClip,   &c.animationHandDownClip, &c.animationHandDunClip, &c.animationHandMidClip,
                &c.animationHandTopClip, &c.animationHandClip,     &c.animationLegDownClip, &c.animationLegDunClip,
                &c.animationLegJumpClip, &c.animationLegMidClip,   &c.animationLegTopClip};
            for (int type = 0; type < AttackCatalogue::kTypeCount; ++type) *tables[type] = catalogue->Table(type);
            c.tipClip = catalogue->TipClip();
            c.moveLengthIndex = catalogue->MoveLengthIndex();
        });
        return node;
    }};
}

namespace {

void BuildScene(engine::Scene& scene, bool feedback) {
    // The root controller is wired while inactive: its creation step, the bootstrap, runs once the
    // rest of the scene exists and its references are set.
    engine::GameObject* root = scene.CreateGameObject("GameController");
    root->SetActive(false);
    GameController* controller = root->AddComponent<GameController>([](GameController& c) {
        c.globalObj = HubTemplate();
        c.gameSceneObj = StageTemplates();
    });

    // Static, so the address handed over stays valid after this function returns and across scene
    // loads.
    static const MainCameraView cameraView;
    RoleDefenseControl::SetMainCamera(&cameraView);
    CameraRig rig = BuildCameraRig(scene, CameraRigValues());
    rig.camera->gameObject().AddComponent<OnlookerViewRelay>();
    engine::GameObject* sceneNode = scene.CreateGameObject("SceneNode");

    RoleControl* roles = scene.CreateGameObject("RoleControl")->AddComponent<RoleControl>([&](RoleControl& r) {
        r.roleAttackObj = AttackBodyTemplate();
        r.roleDefenseObj = DefenseBodyTemplate();
        r.attackNodeObj = AttackNodeTemplate();
        r.defenseAnimatorController = DefenderController();
        // Without a catalogue the attacker's animator controller stays unset, while the body
        // templates and the defender's controller are still supplied.
        if (std::shared_ptr<const AttackCatalogue> catalogue = AttackCatalogue::Shared()) {
            r.attackAnimatorController = catalogue->Controller();
        }
    });

    TouchControl* touch = scene.CreateGameObject("TouchControl")->AddComponent<TouchControl>();
    GamePanel* panel = BuildPlayScreen(scene, touch);
    if (panel) panel->gameController = controller;

    controller->cameraFollow = rig.follow;
    controller->cameraHandle = rig.handle;
    controller->sceneNode = sceneNode;
    controller->gamePanel = panel;
    controller->roleControl = roles;
    // Needs both the coordinator and the panel, so it comes after the two are built.
    if (feedback) BuildFightFeedback(scene, roles, panel);
    BuildCounterReplay(scene, roles);
    // The bootstrap runs from here, so a new reference for the controller has to be assigned above
    // this line.
    root->SetActive(true);
}

}  // namespace

void BuildPlayScene(engine::Scene& scene) { BuildScene(scene, true); }
void BuildPlaySceneWithoutFeedback(engine::Scene& scene) { BuildScene(scene, false); }

}  // namespace content
