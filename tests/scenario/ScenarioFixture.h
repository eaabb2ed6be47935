#pragma once

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "../support/GameFixture.h"
#include "apps/counterpose/ScreenView.h"
#include "apps/counterpose/Script.h"
#include "apps/counterpose/ScriptRunner.h"
#include "camera/MainCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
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
    explicit ScenarioFixture(unsigned long long seed = kSeed) : seed_(seed) {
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
    }

    /// Starts (or restarts) the app over the fixture's data folder, as the command line does.
    void Launch() {
        Tools::SetRandomSeed(seed_);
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

    /// Where a person aims the hand to counter: the front of the attacker's drawn chest (its physical
    /// chest bone, which strikes in no attack), on screen; nothing while the attacker or camera is missing.
    std::optional<glm::vec2> AttackerChestOnScreen() {
        MainCamera* camera = MainCamera::Main();
        if (!camera) return std::nullopt;
        for (engine::GameObject* root : Scene().RootObjects()) {
            engine::Transform* attacker = root->transform().FindDeep("Attack");
            engine::Transform* chest = attacker ? attacker->FindDeep("DEF.spine.01") : nullptr;
            if (!chest) continue;
            // The attacker faces the defender along -z: its chest's front lies that way.
            glm::vec3 p = camera->WorldToScreenPoint(chest->Position() + glm::vec3(0.0f, 0.0f, -0.12f));
            if (p.z <= 0.0f) return std::nullopt;
            return glm::vec2(p.x, p.y);
        }
        return std::nullopt;
    }

    /// One aimed drag of the hand, as a person plays it: press (on the hand marker for the first drag of
    /// the touch, else where the finger last was), drag the hand onto the attacker's chest and a little past
    /// it (so the hand presses in) at a finger's pace, hold still while the hand catches up (the attack
    /// waits under the finger), then let go so the pressed contact can count. Empty when the screen shows
    /// nothing to aim at.
    std::string AimedDragScript(bool onMarker) {
        constexpr float kPressIn = 20.0f;     // pixels past the chest's front
        constexpr float kFingerStep = 40.0f;  // pixels a finger moves in one frame
        auto marker = View().CenterOf("hand");
        auto chest = AttackerChestOnScreen();
        if (!marker || !chest) return {};
        // The hand's target follows the finger one to one: the way from the marker is the way to drag.
        glm::vec2 way = *chest - *marker;
        const float length = glm::length(way);
        if (length > 1.0f) way += way / length * kPressIn;
        const int frames = std::max(1, static_cast<int>(std::ceil(glm::length(way) / kFingerStep)));
        std::ostringstream text;
        if (onMarker) {
            text << "press @hand\n";
        } else {
            text << "press " << pointer->Position().x << " " << pointer->Position().y << "\n";
        }
        text << "move " << way.x << " " << way.y << " " << frames / 60.0 << "\n"
             << "wait 0.3\n"
             << "release\n";
        return text.str();
    }
    /// Plays the counter on the next attack as a person would: waits for the touch, drags the hand onto
    /// the attacker's chest and lets go; when a while after letting go nothing is decided, presses again
    /// and re-aims (the limb stays picked). Ends when the attack is resolved.
    bool RunCounterDrag(std::string& error, const std::function<void()>& each = {}) {
        constexpr int kMaxDrags = 12;
        const size_t resolvedBefore = Of("attack_resolved").size();
        auto resolved = [&] { return Of("attack_resolved").size() > resolvedBefore; };
        if (!RunText("wait-for touch_open\n", error, each)) return false;
        for (int drag = 0; drag < kMaxDrags && !resolved(); ++drag) {
            std::string text = AimedDragScript(drag == 0);
            if (text.empty()) {
                error = "nothing to aim at: no hand marker or no attacker chest on screen";
                return false;
            }
            // A person re-aims after about a second without an outcome.
            if (!RunText(text + "wait 1.2\n", error, each, resolved)) return false;
        }
        if (!resolved() && !RunText("wait-for attack_resolved\n", error, each)) return false;
        return true;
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

    /// Runs a script to its end (or until `until` holds after a frame), calling `each` after every frame;
    /// false (with the reason) on failure.
    bool RunText(const std::string& text, std::string& error, const std::function<void()>& each = {},
                 const std::function<bool()>& until = {}) {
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
            if (until && until()) {
                // The pointer is left as a person would leave it: not pressed.
                if (pointer->Held()) pointer->Release();
                return true;
            }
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

    unsigned long long seed_;  ///< the seed every launch of this fixture starts from
    engine::ScriptPointer* pointer = nullptr;
    std::unique_ptr<app::ScriptRunner> runner;
    std::vector<nlohmann::json> events;
};

}  // namespace scenario

// A play scene without its fighters is a broken game, not a reason to skip.
#define REQUIRE_FIGHT() ASSERT_TRUE(FightPresent()) << "the play scene has no fighters"
