#pragma once

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "../support/GameFixture.h"
#include "apps/counterpose/Script.h"
#include "apps/counterpose/ScriptRunner.h"
#include "apps/counterpose/ScreenView.h"
#include "camera/MainCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Events.h"
#include "engine/scene/AnimatorComponent.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "fighters/RoleControl.h"
#include "game/GameController.h"
#include "game/GameDefine.h"
#include "game/GamePanel.h"
#include "game/GlobalHandle.h"
#include "storage/SQL.h"
#include "util/Tools.h"

namespace scenario {

/// The seed of every scenario: the level sequence and every random draw of the fight repeat run by run.
inline constexpr unsigned long long kSeed = 7;

/// The real play scene on a fresh data folder, driven through the scripted pointer as a player would,
/// with every event recorded.
class ScenarioFixture : public testsupport::GameFixture {
protected:
    ScenarioFixture() {
        engine::Screen::SetSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
        engine::Pointer::Reset();
        auto owned = std::make_unique<engine::ScriptPointer>();
        pointer = owned.get();
        engine::Pointer::SetSource(std::move(owned));
        engine::Events::SetListener([this](const nlohmann::json& e) {
            events.push_back(e);
            if (runner) runner->OnEvent(e);
        });
        Launch();
    }
    ~ScenarioFixture() override {
        engine::Events::SetListener({});
        runner.reset();
        engine.reset();
        engine::Pointer::Reset();
    }

    /// Starts (or restarts) the app over the fixture's data folder, as the command line does.
    void Launch() {
        Tools::SetRandomSeed(kSeed);
        StartGame();
        Scene().onLoad = [](int load) { engine::Events::Emit("scene_load", {{"load", load}}); };
        engine::Pointer::Attach(engine->GetEngine());
        engine->Frame(kFrame);
    }

    /// Stages a level: stores the sequence `codes` with the current index `index` in the save data and
    /// starts the app anew, so the play scene loads that level.
    void StageLevels(const std::vector<int>& codes, int index) {
        std::string joined;
        for (int c : codes) joined += (joined.empty() ? "" : ",") + std::to_string(c);
        ASSERT_NE(GlobalHandle::SQL(), nullptr);
        ASSERT_TRUE(GlobalHandle::SQL()->SetValue("LevelInfo", {joined, std::to_string(index)}));
        events.clear();
        Launch();
    }

    app::ScreenView View() { return app::ScreenView(Scene()); }
    GamePanel* Panel() { return View().Panel(); }
    RoleControl* Control() {
        GamePanel* p = Panel();
        return p && p->gameController ? p->gameController->roleControl.Get() : nullptr;
    }

    /// The animated skeleton of the defender ("Defense") or the attacker ("Attack").
    engine::AnimatorComponent* Figure(const std::string& side) {
        for (engine::AnimatorComponent* a : engine::AnimatorComponent::All()) {
            for (engine::Transform* t = &a->transform(); t; t = t->Parent()) {
                if (t->gameObject().name == side && !t->gameObject().IsDestroyPending()) return a;
            }
        }
        return nullptr;
    }
    bool FightPresent() { return Panel() && Figure("Attack") && Figure("Defense") && Control(); }

    /// Where a bone of a figure is on screen (pixels from the bottom-left).
    glm::vec2 OnScreen(const glm::vec3& world) {
        MainCamera* camera = MainCamera::Main();
        if (!camera) return glm::vec2(-1.0f);
        glm::vec3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    glm::vec3 BoneAt(const std::string& side, engine::HumanoidBone bone) {
        engine::AnimatorComponent* a = Figure(side);
        engine::Transform* t = a ? a->GetBoneTransform(bone) : nullptr;
        return t ? t->Position() : glm::vec3(0.0f);
    }

    /// The highest count of any contact pair since the last decisive contact.
    int MaxContactCount() {
        int most = 0;
        if (RoleControl* c = Control()) {
            for (auto& [defense, pairs] : c->takeHitList) {
                for (auto& [other, n] : pairs) most = std::max(most, n);
            }
        }
        return most;
    }

    /// Runs a script to its end, calling `each` after every frame; false (with the reason) on failure.
    bool RunText(const std::string& text, std::string& error, const std::function<void()>& each = {}) {
        auto commands = app::ParseScript(text, error);
        if (!commands) return false;
        runner = std::make_unique<app::ScriptRunner>(std::move(*commands), *pointer, View());
        for (int frame = 0; frame < 60 * 600; ++frame) {
            auto status = runner->Step(engine::Time::GameTimeExact());
            if (status == app::ScriptRunner::Status::Failed) {
                error = runner->Error();
                return false;
            }
            if (status == app::ScriptRunner::Status::Done) return true;
            engine->Frame(kFrame);
            if (each) each();
        }
        error = "script did not end";
        return false;
    }
    bool RunScript(const std::string& name, std::string& error, const std::function<void()>& each = {}) {
        return RunText(ReadScript(name), error, each);
    }
    static std::string ReadScript(const std::string& name) {
        std::ifstream in(std::string(SCENARIO_SCRIPTS) + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<nlohmann::json> Of(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (auto& e : events) {
            if (e["event"] == name) out.push_back(e);
        }
        return out;
    }
    std::vector<std::string> Outcomes() const {
        std::vector<std::string> out;
        for (auto& e : Of("attack_resolved")) out.push_back(e["outcome"].get<std::string>());
        return out;
    }
    double TimeOf(const std::string& name, size_t nth = 0) const {
        auto all = Of(name);
        return nth < all.size() ? all[nth]["t"].get<double>() : -1.0;
    }

    engine::ScriptPointer* pointer = nullptr;
    std::unique_ptr<app::ScriptRunner> runner;
    std::vector<nlohmann::json> events;
};

}  // namespace scenario

#define REQUIRE_FIGHT() \
    if (!FightPresent()) GTEST_SKIP() << "the play scene has no fighters yet"
