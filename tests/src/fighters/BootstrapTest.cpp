// The play-scene bootstrap on the real play scene: hub, scenery, fighters, level-code decoding.
#include <nlohmann/json.hpp>

#include "camera/CameraHandle.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Events.h"
#include "fighters/Role.h"
#include "fighters/RoleAttackControl.h"
#include "fighters/RoleControl.h"
#include "fighters/RoleDefenseControl.h"
#include "game/GameController.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"
#include "support/GameFixture.h"

namespace {

class BootstrapTest : public testsupport::GameFixture {
protected:
    // The listener is in place before StartGame, so the first level_start is caught too. Events of
    // other kinds, or without an event field, are passed over.
    BootstrapTest() {
        engine::Events::SetListener([this](const nlohmann::json& e) {
            if (e.value("event", "") == "level_start") starts.push_back(e);
        });
    }
    // The listener captures this, so it must be removed before the fixture is gone.
    ~BootstrapTest() override { engine::Events::SetListener({}); }

    // Looks the controller up anew at each call and gives null when the object or component is
    // missing. After a Reload, call it again instead of keeping the old pointer.
    GameController* Controller() {
        engine::GameObject* root = Scene().Find("GameController");
        return root ? root->GetComponent<GameController>() : nullptr;
    }
    /// Makes `code` the current level and reloads the play scene.
    void StageCode(int code) {
        ::GameDefine* define = GlobalHandle::GameDefine();
        ASSERT_NE(define, nullptr);
        // GameLevel is the index into levelSet, so entry 0 becomes the current level. The code
        // takes effect through Reload, since a level is staged when the scene loads.
        define->GameLevel = 0;
        define->levelSet.at(0) = code;
        Reload();
    }

    std::vector<nlohmann::json> starts;
};

TEST_F(BootstrapTest, AFreshInstallStagesTheIntroductoryLevel) {
    StartGame();
    // ASSERT, because the lines below index the first entry.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["code"], -1000);
    EXPECT_EQ(starts[0]["attack_type"], -1);
    EXPECT_EQ(starts[0]["action_id"], 0);
    EXPECT_EQ(starts[0]["scenery"], 0);
    EXPECT_EQ(Scene().FindGameObjectsWithTag(GlobalHandle::kTag).size(), 1u);

    GameController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->sceneNode);
    EXPECT_EQ(controller->sceneNode->transform().ChildCount(), 1) << "one scenery";
    ASSERT_TRUE(controller->roleControl);
    RoleControl& roles = *controller->roleControl;
    ASSERT_TRUE(roles.roleDefenseShow && roles.roleAttackShow);
    EXPECT_EQ(roles.roleDefenseShow->gameObject().name, "Defense");
    EXPECT_EQ(roles.roleAttackShow->gameObject().name, "Attack");
    EXPECT_NEAR(glm::distance(roles.roleAttackShow->transform().Position(), glm::vec3(0, 0, 1.5f)), 0.0f, 1e-5f);
    EXPECT_NEAR(roles.roleAttackShow->transform().Forward().z, -1.0f, 1e-5f) << "the attacker faces the defender";
    EXPECT_TRUE(roles.roleDefenseControl && roles.roleAttackControl);
    EXPECT_EQ(roles.fightState, FightState::fightReady);

    // The hub stands where the main camera stood.
    engine::GameObject* camera = Scene().FindWithTag(GameController::kMainCameraTag);
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(glm::distance(GlobalHandle::Instance()->transform().Position(), camera->transform().Position()), 0.0f,
                1e-4f);
    ASSERT_TRUE(controller->cameraHandle);
    EXPECT_EQ(controller->cameraHandle->cameraState, CameraState::Normal);
}

TEST_F(BootstrapTest, LevelCodesDecodeTowardZero) {
    StartGame();
    struct Case {
        // The code divided by 1000 gives the type, the next two digits the id and the last digit
        // the scenery: 10096 is type 10, id 9, scenery 6. Integer division drops the fraction, so
        // 5 gives type 0 and id 0.
        int code, type, id, scenery;
    };
    // 3127 names scenery 7, past the seven sceneries: entry 0.
    for (Case c : {Case{3127, 3, 12, 0}, Case{10096, 10, 9, 6}, Case{-1000, -1, 0, 0}, Case{5, 0, 0, 5}}) {
        SCOPED_TRACE(c.code);
        // StartGame and the earlier rows have already staged levels; without clearing, the count
        // of one would fail.
        starts.clear();
        StageCode(c.code);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0]["code"], c.code);
        EXPECT_EQ(starts[0]["attack_type"], c.type);
        EXPECT_EQ(starts[0]["action_id"], c.id);
        EXPECT_EQ(starts[0]["scenery"], c.scenery);
        ASSERT_NE(Controller(), nullptr);
        EXPECT_EQ(Controller()->sceneNode->transform().ChildCount(), 1);
    }
}

TEST_F(BootstrapTest, ReloadingCreatesNoSecondHub) {
    StartGame();
    GlobalHandle* hub = GlobalHandle::Instance();
    for (int i = 0; i < 3; ++i) Reload();
    EXPECT_EQ(Scene().FindGameObjectsWithTag(GlobalHandle::kTag).size(), 1u);
    // The pointer is compared as well, since the count above would also pass if a load had
    // replaced the hub.
    EXPECT_EQ(GlobalHandle::Instance(), hub);
    // One start from StartGame and one from each of the three reloads.
    EXPECT_EQ(starts.size(), 4u) << "every load stages its level";
    ASSERT_NE(Controller(), nullptr);
    EXPECT_TRUE(Controller()->roleControl && Controller()->roleControl->roleAttackShow);
}

TEST_F(BootstrapTest, HelpSwingsTheCameraAndStartsTheAttack) {
    StartGame();
    RunSeconds(0.5f);
    GameController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    int begun = 0;
    controller->ToHelpHimeFight([&] { ++begun; });
    RunSeconds(2.1f);
    ASSERT_TRUE(controller->cameraHandle);
    EXPECT_FLOAT_EQ(controller->cameraHandle->distanceLength, 4.5f);
    EXPECT_FLOAT_EQ(controller->cameraHandle->distanceRight, -1.0f);
    EXPECT_FLOAT_EQ(controller->cameraHandle->distanceBack, 0.0f);
    EXPECT_FLOAT_EQ(controller->cameraHandle->distanceUp, 0.0f);
    RoleControl& roles = *controller->roleControl;
    // Stops at the first frame that finds the attack on, after at most 1200 frames or 20 s. A
    // timeout is reported by the check that follows.
    for (int i = 0; i < 20 * 60 && roles.fightState != FightState::fightDoing; ++i) engine->Frame(kFrame);
    EXPECT_EQ(roles.fightState, FightState::fightDoing) << "the attacker came, stood ready and attacked";
    // The ready stance, then the attack; one second into it the play screen may open the touch.
    for (int i = 0; i < 10 * 60 && begun == 0; ++i) engine->Frame(kFrame);
    // The loop ends at the first call, so 0 here means that 10 s passed without the callback.
    EXPECT_EQ(begun, 1);
}

}  // namespace
