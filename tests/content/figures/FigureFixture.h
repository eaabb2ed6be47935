#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/AnimatorController.h"
#include "engine/runtime/Runtime.h"
#include "fighters/Role.h"
#include "fighters/RoleControlHooks.h"
#include "support/FreshContext.h"
#include "support/TempDir.h"

namespace figtest {

/// Records what a body calls on its coordinator.
struct FakeControl : RoleControlBase {
    std::vector<ColliderCheck*> contacts;
    std::vector<std::string> others;
    std::vector<std::pair<RoleTpye, bool>> clamps;
    std::vector<RoleTpye> losses;
    std::vector<RoleTpye> regains;
    void HandleRoleInCollider(ColliderCheck* defenseCheck, const engine::Collision& attackCollider) override {
        contacts.push_back(defenseCheck);
        others.push_back(attackCollider.other ? attackCollider.other->name : "");
    }
    void RoleClampToStand(RoleTpye fromRole, bool frontUp) override { clamps.emplace_back(fromRole, frontUp); }
    void RoleLoseBalance(RoleTpye fromRole) override { losses.push_back(fromRole); }
    void RoleRegainBalance(RoleTpye fromRole) override { regains.push_back(fromRole); }
    int level = -1;
    int GameLevel() const override { return level; }
};

/// A fresh data folder, a runtime with a floor, log lines recorded.
class FigureFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    FigureFixture();
    ~FigureFixture() override;

    /// Instantiates the side's body template at `position` facing `yawDegrees` and builds it.
    Role* Build(RoleTpye side, glm::vec3 position = glm::vec3(0.0f), float yawDegrees = 0.0f,
                RoleControlBase* control = nullptr);
    void RunFrames(int frames);
    /// Lines logged so far that contain `part`.
    int Logged(const std::string& part) const;
    engine::Scene& Scene() { return runtime->GetScene(); }

    testsupport::FreshContext fresh;
    testsupport::TempDir dir;
    std::unique_ptr<engine::Runtime> runtime;
    engine::GameObject* floor = nullptr;
    std::vector<std::string> logs;
    int sink = 0;
};

}  // namespace figtest
