/*
 * Plays the real game frame by frame under GoogleTest and checks the events it emits, such as limb
 * picks, resolved attacks and level changes. The fixture installs a ScriptPointer as the input
 * source and a listener that records events in `events`. RunScript steps a script file and
 * Autoplay steps a bot; both are given that pointer, act before each engine frame and receive
 * events through the same listener. The tests then read the record back through Of.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/GameFixture.h"
#include "apps/counterpose/AutoplayBot.h"
#include "apps/counterpose/Script.h"
#include "apps/counterpose/ScriptRunner.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Events.h"
#include "engine/scene/AnimatorComponent.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Screen.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"

namespace {

// The real play scene, driven through the scripted pointer as a player would.
class ScenarioTest : public testsupport::GameFixture {
protected:
    // The listener is installed before StartGame, so events emitted while the game loads are
    // recorded too. Attach comes after StartGame because it takes the engine.
    ScenarioTest() {
        engine::Screen::SetSize(1080, 1920);
        engine::Pointer::Reset();
        auto owned = std::make_unique<engine::ScriptPointer>();
        // Taken before the move, which hands ownership to engine::Pointer; the fixture drives this
        // object but must not delete it.
        pointer = owned.get();
        engine::Pointer::SetSource(std::move(owned));
        engine::Events::SetListener([this](const nlohmann::json& e) {
            events.push_back(e);
            if (runner) runner->OnEvent(e);
            if (bot) bot->OnEvent(e);
        });
        StartGame();
        engine::Pointer::Attach(engine->GetEngine());
        engine->Frame(kFrame);
    }
    ~ScenarioTest() override {
        // The listener goes first: it captures `this` and forwards to runner and bot, so an event
        // arriving during teardown would otherwise reach destroyed members. Both are then dropped
        // before the pointer they were given.
        engine::Events::SetListener({});
        runner.reset();
        bot.reset();
        engine::Pointer::Reset();
    }
    // The fight exists once the scene holds a play screen and an attacker figure.
    bool FightPresent() {
        if (!app::ScreenView(Scene()).Panel()) return false;
        for (engine::AnimatorComponent* a : engine::AnimatorComponent::All()) {
            // The walk starts at the animator's own transform, so "Attack" may be the animated
            // object itself or any ancestor of it.
            for (engine::Transform* t = &a->transform(); t; t = t->Parent()) {
                if (t->gameObject().name == "Attack") return true;
            }
        }
        return false;
    }
    // Runs a script file to its end; false (with the reason) when it fails.
    bool RunScript(const std::string& name, std::string& error) {
        std::ifstream in(std::string(SCENARIO_SCRIPTS) + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        auto commands = app::ParseScript(text.str(), error);
        if (!commands) return false;
        // Kept in a member, not a local, because the listener passes events to it while the frames
        // below run.
        runner = std::make_unique<app::ScriptRunner>(std::move(*commands), *pointer, app::ScreenView(Scene()));
        // The limit is 54,000 frames, 15 minutes at 60 frames a second, so a wait that never ends
        // becomes a failure instead of a hang.
        for (int frame = 0; frame < 60 * 900; ++frame) {
            auto status = runner->Step(engine::Time::GameTimeExact());
            if (status == app::ScriptRunner::Status::Failed) {
                error = runner->Error();
                return false;
            }
            if (status == app::ScriptRunner::Status::Done) return true;
            engine->Frame(kFrame);
        }
        error = "script did not end";
        return false;
    }
    // Lets the bot play until `levels` levels are left behind (or the time runs out).
    int Autoplay(int levels, float seconds) {
        bot = std::make_unique<app::AutoplayBot>(Scene(), *pointer);
        // 300 seconds allow 18,000 frames. When they run out, the count returned is below
        // `levels`, so callers must compare it.
        for (int frame = 0; frame < static_cast<int>(seconds * 60) && bot->LevelsDone() < levels; ++frame) {
            bot->Step(engine::Time::GameTimeExact());
            engine->Frame(kFrame);
        }
        return bot->LevelsDone();
    }
    // Returns copies in the order the events were emitted, or an empty list; check the size before
    // indexing.
    std::vector<nlohmann::json> Of(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (auto& e : events) {
            if (e["event"] == name) out.push_back(e);
        }
        return out;
    }

    engine::ScriptPointer* pointer = nullptr;
    std::unique_ptr<app::ScriptRunner> runner;
    std::unique_ptr<app::AutoplayBot> bot;
    std::vector<nlohmann::json> events;
};

// GTEST_SKIP returns from the enclosing function, so this has to stand in the test body itself;
// inside a helper, the test would carry on.
#define REQUIRE_FIGHT() \
    if (!FightPresent()) GTEST_SKIP() << "the play scene has no fighters yet"

TEST_F(ScenarioTest, TheIntroductoryLevelIsWonAndTheNextLevelLoads) {
    REQUIRE_FIGHT();
    ASSERT_EQ(Autoplay(1, 300.0f), 1);
    ASSERT_FALSE(Of("win").empty());
    EXPECT_EQ(Of("level_upgrade").front()["level_index"], 0);
    EXPECT_EQ(Of("help").size(), 1u);
    EXPECT_FALSE(Of("limb").empty());
    Reload();  // the requested load has run by now; one more frame settles it
    // Two tagged objects would mean the load had added one beside the old one.
    EXPECT_EQ(Scene().FindGameObjectsWithTag(GlobalHandle::kTag).size(), 1u);
}

TEST_F(ScenarioTest, PressesOutsideBothMarkersAreIgnored) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunScript("outside_ignored.txt", error)) << error;
    EXPECT_TRUE(Of("limb").empty());
}

TEST_F(ScenarioTest, ContactsWaitWhileTheFingerIsDownAndJustAfter) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunScript("hold_finger.txt", error)) << error;
    ASSERT_EQ(Of("limb").size(), 1u);
    EXPECT_EQ(Of("limb")[0]["bone"], 17);
    double pressedAt = Of("limb")[0]["t"];
    // The bound is the press, not the release: an attack resolved at any point from the press to
    // the script's end fails.
    for (auto& e : Of("attack_resolved")) EXPECT_LT(e["t"].get<double>(), pressedAt) << e.dump();
}

TEST_F(ScenarioTest, AnUntouchedAttackHitsTheDefender) {
    REQUIRE_FIGHT();
    std::string error;
    ASSERT_TRUE(RunScript("let_it_hit.txt", error)) << error;
    ASSERT_FALSE(Of("attack_resolved").empty());
    EXPECT_EQ(Of("attack_resolved")[0]["outcome"], "hit");
}

TEST_F(ScenarioTest, SkipComesAfterTheNinthAttemptAndReloadKeepsTheSequence) {
    REQUIRE_FIGHT();
    // Copied before the script runs, so that later changes to levelSet cannot alter the expected
    // values.
    std::vector<int> sequence = GlobalHandle::GameDefine()->levelSet;
    std::string error;
    ASSERT_TRUE(RunScript("skip_after_nine.txt", error)) << error;
    EXPECT_EQ(Of("attack_resolved").size(), 9u);
    ASSERT_EQ(Of("skip").size(), 1u);
    EXPECT_EQ(Of("level_upgrade").front()["level_index"], 0);
    EXPECT_EQ(Scene().FindGameObjectsWithTag(GlobalHandle::kTag).size(), 1u);
    EXPECT_EQ(GlobalHandle::GameDefine()->GameLevel, 0);
    std::vector<int> after = GlobalHandle::GameDefine()->levelSet;
    // The sequence may grow but its start must not change: {1, 2} followed by {1, 2, 3} passes,
    // {1, 3} fails. This size check also keeps std::equal from reading past the end of `after`.
    ASSERT_GE(after.size(), sequence.size());
    EXPECT_TRUE(std::equal(sequence.begin(), sequence.end(), after.begin()));
}

TEST_F(ScenarioTest, TheScreenStandsWithOrWithoutFighters) {
    // Whatever the fight holds, the screen is up and a press on help starts the ready phase.
    app::ScreenView view(Scene());
    // No REQUIRE_FIGHT here, so this test also runs when the fighters are absent.
    ASSERT_NE(view.Panel(), nullptr) << "the play scene builds the play screen";
    EXPECT_TRUE(view.Shown("help"));
    std::string error;
    auto commands = app::ParseScript("tap @help\nwait 3\n", error);
    runner = std::make_unique<app::ScriptRunner>(std::move(*commands), *pointer, view);
    while (runner->Step(engine::Time::GameTimeExact()) == app::ScriptRunner::Status::Running) engine->Frame(kFrame);
    EXPECT_EQ(Of("help").size(), 1u);
    EXPECT_FALSE(view.Shown("help"));
}

}  // namespace
