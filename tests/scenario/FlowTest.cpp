/*
 * Plays levels through a scripted pointer and checks what the player gets: texts, buttons, camera
 * moves, the hint, the level order and saved choices. A test starts on the launched play scene,
 * drives it with RunText, RunScript or RunCounterDrag, and then reads two sources: the event list
 * through Of and TimeOf, and the live objects through Panel, View and Control. Where a state is
 * short-lived, a callback handed to the script run samples it into locals that are asserted
 * afterwards. Events pile up across level loads within a run, so a test that loads a second level
 * finds two level_start entries. Reloading replaces the screen but must keep the hub and the level
 * sequence.
 */
#include "ScenarioFixture.h"

#include "camera/CameraHandle.h"
#include "engine/scene/RagdollComponent.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "fighters/Role.h"

namespace {

using engine::HumanoidBone;
using scenario::ScenarioFixture;

class LevelFlow : public ScenarioFixture {};

// Fresh install: "Level 1", the introductory attack, the pointing hand; help swings the camera to the
// side view in 2 s, the touch opens at the second ready signal (never before 2.3 s), the markers sit on
// the left hand and foot, a press picks the limb, the drag moves it and the attack freezes meanwhile.
TEST_F(LevelFlow, TheIntroductoryLevelAsTheFirstPlayerSeesIt) {
    REQUIRE_FIGHT();
    ASSERT_EQ(Of("level_start").size(), 1u);
    EXPECT_EQ(Of("level_start")[0]["code"], -1000);
    EXPECT_EQ(Panel()->gameLevelText->text, "Level 1");
    EXPECT_TRUE(View().Shown("help"));
    EXPECT_FALSE(View().Shown("next"));
    EXPECT_FALSE(View().Shown("skip"));

    CameraHandle* camera = Panel()->gameController->cameraHandle.Get();
    ASSERT_NE(camera, nullptr);
    // These flags latch: a check runs in the first callback where its condition holds, and the
    // asserts after the script prove that it ran at all.
    bool markersChecked = false, hintSeen = false, frozenChecked = false;
    // Game times in seconds; -1 means not seen yet.
    double helpAt = -1, pressAt = -1, releaseAt = -1;
    glm::vec3 fistAtPress{0.0f};
    glm::vec2 markerAtPress{0.0f};
    // lengthAtHelp is read before the script starts, so it is the distance the swing sets out
    // from.
    float lengthAtHelp = camera->distanceLength, lengthMid = 0.0f, lengthAtTwo = 0.0f;
    std::string error;
    ASSERT_TRUE(RunScript("intro_story.txt", error, [&] {
        double t = engine::Time::GameTimeExact();
        // Takes the time stamped on the event, not the time of the callback that notices it, so
        // the samples below are measured from the tap itself.
        if (helpAt < 0 && !Of("help").empty()) helpAt = TimeOf("help");
        // The accepted span is 0.018 s wide, slightly more than a 1/60 s frame, so stepping at
        // that rate cannot jump over it.
        if (helpAt > 0 && std::abs(t - (helpAt + 1.0)) < 0.009) lengthMid = camera->distanceLength;
        // Sampled at 2.02 s rather than 2 s, so the last step of a two-second swing is already
        // behind it.
        if (helpAt > 0 && std::abs(t - (helpAt + 2.02)) < 0.009) lengthAtTwo = camera->distanceLength;
        if (!Of("touch_open").empty() && !markersChecked) {
            markersChecked = true;
            // The markers lie on the defender's left hand and foot (they are re-placed every other frame).
            EXPECT_LT(glm::length(*View().CenterOf("hand") - OnScreen(BoneAt("Defense", HumanoidBone::LeftHand))),
                      40.f);
            EXPECT_LT(glm::length(*View().CenterOf("foot") - OnScreen(BoneAt("Defense", HumanoidBone::LeftToes))),
                      60.f);
            EXPECT_TRUE(View().Shown("hand"));
            EXPECT_TRUE(View().Shown("foot"));
        }
        if (Panel()->handTrans->gameObject().activeInHierarchy()) hintSeen = true;
        // A pointer held before the touch opens, as when tapping help, must not count as the press
        // on a marker.
        if (pointer->Held() && pressAt < 0 && !Of("touch_open").empty()) {
            pressAt = t;
            fistAtPress = BoneAt("Attack", HumanoidBone::RightHand);
            markerAtPress = *View().CenterOf("hand");
        }
        // Looks once, more than 1.2 s into the hold. If the script let go sooner, frozenChecked
        // would stay false and fail the test below.
        if (pressAt > 0 && pointer->Held() && t > pressAt + 1.2 && !frozenChecked) {
            frozenChecked = true;
            EXPECT_LT(glm::length(BoneAt("Attack", HumanoidBone::RightHand) - fistAtPress), 1e-3f)
                << "the attack goes on under the finger";
            EXPECT_GT(glm::length(*View().CenterOf("hand") - markerAtPress), 20.0f) << "the drag did not move the hand";
        }
        if (pressAt > 0 && !pointer->Held() && releaseAt < 0) releaseAt = t;
    })) << error;

    // Stops here when help was never logged, because the times below are differences from helpAt.
    ASSERT_GT(helpAt, 0);
    EXPECT_FALSE(View().Shown("help"));
    // The side view, reached in 2 s.
    EXPECT_FLOAT_EQ(camera->distanceBack, 0.0f);
    EXPECT_FLOAT_EQ(camera->distanceUp, 0.0f);
    EXPECT_FLOAT_EQ(camera->distanceRight, -1.0f);
    EXPECT_FLOAT_EQ(camera->distanceLength, 4.5f);
    EXPECT_GT(lengthAtHelp, 4.5f + 0.1f) << "the play starts from a farther view";
    EXPECT_LT(lengthMid, lengthAtHelp - 0.1f) << "the camera swing is under way after 1 s";
    EXPECT_GT(lengthMid, 4.5f + 0.01f) << "the camera swing is a tween over 2 s, not a jump";
    EXPECT_NEAR(lengthAtTwo, 4.5f, 1e-3f) << "the side view is reached in 2 s";
    // The touch opens at the second ready signal, never before 2.3 s.
    ASSERT_EQ(Of("touch_open").size(), 1u);
    EXPECT_GE(TimeOf("touch_open") - helpAt, 2.3 - 1e-3);
    EXPECT_TRUE(markersChecked);
    EXPECT_TRUE(hintSeen) << "the pointing hand shows on the introductory level";
    ASSERT_EQ(Of("limb").size(), 1u);
    EXPECT_EQ(Of("limb")[0]["bone"], 17);
    EXPECT_EQ(Of("limb")[0]["from_begin"], true);
    EXPECT_FALSE(View().Shown("foot")) << "picking the hand hides the foot marker";
    EXPECT_TRUE(frozenChecked);
    EXPECT_FALSE(Panel()->handTrans->gameObject().activeInHierarchy()) << "the hint ends with the drag";
}

TEST_F(LevelFlow, TheIntroductoryLevelIsWonAndTheNextLevelLoads) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunText("tap @help\n", error)) << error;
    // Up to three attempts at the counter drag.
    for (int attempt = 0; attempt < 3 && Of("win").empty() && !Control()->inDeath; ++attempt) {
        // An attempt that ends in a block or a hit simply goes round again. The loop looks at
        // inDeath as well as the win event, since a counter sets the first while the win is
        // reported only later.
        ASSERT_TRUE(RunCounterDrag(error)) << error;
    }
    ASSERT_TRUE(Control()->inDeath) << "no counter on the introductory attack (outcomes so far: "
                                    << nlohmann::json(Outcomes()).dump() << ")";
    // A copy taken before the next level loads, so the code seen there is compared with the order
    // as it stood during the first level.
    std::vector<int> sequence = GlobalHandle::GameDefine()->levelSet;
    double nextShownAt = -1;
    float lowestHips = 10.0f;
    bool dead = false;
    ASSERT_TRUE(RunScript("win_next.txt", error, [&] {
        // Must come before the early return below: the button appears after the win, when that
        // return already cuts the callback short.
        if (nextShownAt < 0 && View().Shown("next")) nextShownAt = engine::Time::GameTimeExact();
        // Sampling the ragdoll ends with the win, so the attacker of the next level can affect
        // neither dead nor lowestHips.
        if (!Of("win").empty() || nextShownAt >= 0) return;
        // Down for good: the attacker's ragdoll dies and its hips reach the floor before the win shows.
        if (RoleControl* c = Control(); c && c->roleAttackShow && c->roleAttackShow->ragdoll) {
            engine::RagdollComponent& doll = *c->roleAttackShow->ragdoll;
            if (doll.IsBuilt()) {
                // Kept once seen, so a later change of state does not undo it.
                dead = dead || doll.State() == engine::RagdollState::Dead;
                if (engine::GameObject* hips = doll.BoneObject(0)) {
                    // lowestHips starts at 10, so a run in which the hips were never read fails
                    // the floor check below instead of passing it.
                    lowestHips = std::min(lowestHips, hips->transform().Position().y);
                }
            }
        }
    })) << error;
    EXPECT_TRUE(dead) << "the countered attacker goes limp for good";
    EXPECT_LT(lowestHips, 0.45f) << "the countered attacker is knocked down";
    ASSERT_EQ(Of("win").size(), 1u);
    EXPECT_NEAR(nextShownAt - TimeOf("win"), 1.0, 0.05) << "the next button shows one second after the win";
    ASSERT_EQ(Of("level_upgrade").size(), 1u);
    EXPECT_EQ(Of("level_upgrade")[0]["level_index"], 0);
    ASSERT_EQ(Of("level_start").size(), 2u);
    EXPECT_EQ(Of("level_start")[1]["level_index"], 0);
    EXPECT_EQ(Of("level_start")[1]["code"], sequence[0]);
    // The label runs two ahead of the index: the introductory level has index -1 and reads "Level
    // 1", index 0 reads "Level 2".
    EXPECT_EQ(Panel()->gameLevelText->text, "Level 2");
    EXPECT_TRUE(View().Shown("help"));
    // Loading a level must not leave a second hub object beside the one that persists.
    EXPECT_EQ(Scene().FindGameObjectsWithTag(GlobalHandle::kTag).size(), 1u);
}

TEST_F(LevelFlow, SkipShowsFromTheNinthAttemptAndLoadsTheNextLevel) {
    REQUIRE_FIGHT();
    std::vector<int> sequence = GlobalHandle::GameDefine()->levelSet;
    GlobalHandle* hub = GlobalHandle::Instance();
    // The skip button's visibility right after each resolved attack.
    std::vector<bool> skipAfter;
    size_t seen = 0;
    std::string error;
    ASSERT_TRUE(RunScript("skip_after_nine.txt", error, [&] {
        // Runs once for each newly resolved attack and stops after the skip, so the hidden button
        // of the next level is not recorded. Two attacks resolved between callbacks would add one
        // entry only, which the size check below would catch.
        if (Of("attack_resolved").size() > seen && Of("skip").empty()) {
            seen = Of("attack_resolved").size();
            skipAfter.push_back(View().Shown("skip"));
        }
    })) << error;
    ASSERT_EQ(Of("attack_resolved").size(), 9u);
    ASSERT_EQ(skipAfter.size(), 9u);
    // Index i holds attempt i + 1: entries 0 to 7 are attempts one to eight, entry 8 is the ninth.
    for (size_t i = 0; i < 8; ++i) EXPECT_FALSE(skipAfter[i]) << "skip shown after attempt " << i + 1;
    EXPECT_TRUE(skipAfter[8]) << "skip hidden after the ninth attempt";
    ASSERT_EQ(Of("skip").size(), 1u);
    EXPECT_EQ(Of("skip")[0]["attempts"], 9);
    EXPECT_EQ(Of("level_upgrade").front()["level_index"], 0);
    ASSERT_EQ(Of("level_start").size(), 2u);
    EXPECT_EQ(Of("level_start")[1]["code"], sequence[0]);
    EXPECT_EQ(Panel()->gameLevelText->text, "Level 2");
    EXPECT_FALSE(View().Shown("skip")) << "the new level starts without the skip button";
    EXPECT_EQ(Scene().FindGameObjectsWithTag(GlobalHandle::kTag).size(), 1u);
    // Compares addresses: it must be the very same hub object, not an equal new one.
    EXPECT_EQ(GlobalHandle::Instance(), hub);
    EXPECT_EQ(GlobalHandle::GameDefine()->levelSet, sequence);
}

TEST_F(LevelFlow, ReloadsKeepOneHubAndTheSameLevelSequence) {
    REQUIRE_FIGHT();
    GlobalHandle* hub = GlobalHandle::Instance();
    ASSERT_NE(hub, nullptr);
    // Held by value, so the comparisons after each reload and after the new launch do not depend
    // on the object it came from.
    std::vector<int> sequence = GlobalHandle::GameDefine()->levelSet;
    ASSERT_EQ(sequence.size(), 96u);
    for (int i = 0; i < 3; ++i) {
        Reload();
        engine->Frame(kFrame);
        EXPECT_EQ(Scene().FindGameObjectsWithTag(GlobalHandle::kTag).size(), 1u) << "reload " << i + 1;
        EXPECT_EQ(GlobalHandle::Instance(), hub);
        EXPECT_EQ(GlobalHandle::GameDefine()->levelSet, sequence);
        // Still on the introductory level: a reload alone does not advance the progress.
        EXPECT_EQ(GlobalHandle::GameDefine()->GameLevel, -1);
        ASSERT_NE(Panel(), nullptr);
        EXPECT_TRUE(View().Shown("help"));
    }
    // One start from the launch and one from each of the three reloads.
    EXPECT_EQ(Of("level_start").size(), 4u);
    for (auto& e : Of("level_start")) EXPECT_EQ(e["code"], -1000);
    // A new run of the app over the same save data plays the same sequence.
    events.clear();
    Launch();
    EXPECT_EQ(Scene().FindGameObjectsWithTag(GlobalHandle::kTag).size(), 1u);
    EXPECT_EQ(GlobalHandle::GameDefine()->levelSet, sequence);
}

TEST_F(LevelFlow, DelaysOwnedByTheScreenDieWithTheReloadAndTheHubsSurvive) {
    REQUIRE_FIGHT();
    int screenCalls = 0, hubCalls = 0;
    // The third argument names the owner of the delay. Here it is the panel, which goes away with
    // the reload, and the pending call has to go with it.
    GlobalHandle::Instance()->DelayCall(
        0.2f, [&] { ++screenCalls; }, engine::Ref<engine::Component>(Panel()));
    // Without an owner the delay belongs to the hub, which outlives the reload.
    GlobalHandle::Instance()->DelayCall(0.2f, [&] { ++hubCalls; });
    // Only 0.1 s of the 0.2 s passes, so both calls are still pending at the reload. The 0.5 s run
    // afterwards is ample for the remaining 0.1 s.
    RunSeconds(0.1f);
    Reload();
    RunSeconds(0.5f);
    EXPECT_EQ(screenCalls, 0);
    EXPECT_EQ(hubCalls, 1);
}

TEST_F(LevelFlow, AStagedLevelLoadsItsAttack) {
    REQUIRE_FIGHT();
    // A sequence whose current code is a generated attack: type 3, attack 12, scenery 7.
    StageLevels({3127, 10096}, 0);
    ASSERT_TRUE(FightPresent());
    ASSERT_EQ(Of("level_start").size(), 1u);
    EXPECT_EQ(Of("level_start")[0]["code"], 3127);
    // The code splits by decimal places: 3127 / 1000 = 3 is the type, the middle digits 12 are the
    // action and the last digit 7 is the scenery.
    EXPECT_EQ(Of("level_start")[0]["attack_type"], 3);
    EXPECT_EQ(Of("level_start")[0]["action_id"], 12);
    EXPECT_EQ(Panel()->gameLevelText->text, "Level 2");
    std::string error;
    // The extra 0.2 s after the touch opens gives a hint time to appear, so its absence means
    // something.
    ASSERT_TRUE(RunText("tap @help\nwait-for touch_open\nwait 0.2\n", error)) << error;
    EXPECT_FALSE(Panel()->handTrans->gameObject().activeInHierarchy()) << "no pointing hand past the first level";
}

// The vibration toggle as a player uses it: off shows the crossed icon and stays still; on shows the
// other icon and vibrates once to confirm; the choice outlives the run.
TEST_F(LevelFlow, TheVibrationToggleSwitchesIconsVibratesOnlyWhenTurnedOnAndIsKept) {
    REQUIRE_FIGHT();
    // Counts afresh from the recorded bridge calls at each use. Both lambdas reach the fixture's
    // members when called, so they stay usable after Launch has rebuilt the screen.
    auto vibrations = [&] {
        return std::count_if(bridge->calls.begin(), bridge->calls.end(),
                             [](const auto& c) { return c.method == "PhoneVibration"; });
    };
    auto icon = [&](int i) { return Panel()->zhengdongImg[static_cast<size_t>(i)]->gameObject().activeInHierarchy(); };
    // Vibration starts switched on: icon 0 stands for on and icon 1, the crossed one, for off.
    ASSERT_TRUE(icon(0));
    ASSERT_FALSE(icon(1));
    std::string error;
    ASSERT_TRUE(RunText("tap @vibration\nwait 0.1\n", error)) << error;
    EXPECT_FALSE(icon(0));
    EXPECT_TRUE(icon(1));
    EXPECT_EQ(vibrations(), 0) << "switching off does not vibrate";
    EXPECT_FALSE(GlobalHandle::Instance()->GettVibrationState());

    Launch();  // a new run over the same save data
    // Read before any tap in the new run, so the value can only come from the save data.
    EXPECT_FALSE(GlobalHandle::Instance()->GettVibrationState());
    EXPECT_TRUE(icon(1));
    ASSERT_TRUE(RunText("tap @vibration\nwait 0.1\n", error)) << error;
    EXPECT_TRUE(icon(0));
    EXPECT_FALSE(icon(1));
    EXPECT_EQ(vibrations(), 1) << "switching on vibrates once";
}

}  // namespace
