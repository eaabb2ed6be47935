#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/AnimatorComponent.h"
#include "fighters/RoleAttackControl.h"
#include "fighters/RoleControl.h"
#include "support/FreshContext.h"

namespace attackertest {

/// One state callback seen by the recorder, with the root pose at that moment.
struct StateEvent {
    enum Kind { Enter, Exit } kind;
    std::string tag;
    float time;
    glm::vec3 pos;
    glm::quat rot;
    int roleStateID;  ///< the pacing step just after the relay handled the callback
};

/// Fade length of the test controller's transitions, seconds.
inline constexpr float kFade = 0.1f;
/// Length of the level's attack clip in the fixture, seconds.
inline constexpr float kAttackLength = 1.5f;

/// The controller the attacker's template must carry, in small: states tagged with their clips' names,
/// the parameters and the transitions the sequencing relies on.
std::shared_ptr<const engine::AnimatorController> MakeAttackerController();

/// What the fixture's action controller template holds.
struct AttackerSetup {
    ActionReady actionReady = ActionReady::ReadyDun;
    float moveFrontLength = 0.5f;
    float moveLengthIndex = 0.1f;
    int clipType = 3;  ///< animationHandMidClip
    int clipID = 1;
};

/// An attacker on the standard humanoid at (0, 0, 1.5) facing -z, its action controller wired to a
/// stand-in coordinator, on a real runtime with the hub present.
class AttackerFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    testsupport::FreshContext fresh;  // first: everything below runs in it

    void SetUp() override;
    void TearDown() override;
    void Build(const AttackerSetup& setup = {});

    void Frames(int n);
    /// Runs frames until `done` holds (checked after each frame) or `seconds` pass; true when it held.
    template <class Pred>
    bool RunUntil(Pred done, float seconds) {
        const int frames = static_cast<int>(seconds / kFrame);
        for (int i = 0; i < frames; ++i) {
            rt->Frame(kFrame);
            if (done()) return true;
        }
        return false;
    }
    /// The number of recorded events of `kind` for `tag`.
    int Count(StateEvent::Kind kind, const std::string& tag) const;
    /// The last recorded event of `kind` for `tag`, null when none.
    const StateEvent* Last(StateEvent::Kind kind, const std::string& tag) const;
    /// The tag of the current state of the base layer.
    std::string CurrentTag() const;
    /// Parks the attacker in idling: no show move pending, no random decision under way.
    void HoldIdle();

    engine::Animator& Anim() { return model->GetAnimator(); }
    glm::vec3 RootPos() const { return model->transform().Position(); }
    glm::quat RootRot() const { return model->transform().Rotation(); }
    glm::vec3 RootForward() const { return RootRot() * glm::vec3(0, 0, 1); }

    std::unique_ptr<engine::Runtime> rt;
    std::shared_ptr<const engine::Skeleton> skeleton;
    engine::AnimatorComponent* model = nullptr;
    RoleAttackControl* control = nullptr;
    RoleControl* coordinator = nullptr;
    std::vector<StateEvent> events;
};

/// Facing vectors agree within a small angle.
void ExpectFacing(const glm::vec3& actual, const glm::vec3& expected);
/// Positions agree within `tolerance`.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f);
/// Rotations agree within a hundredth of a degree.
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected);
/// True for the tags of the show states ("0" to "9").
inline bool IsShowTag(const std::string& tag) { return tag.size() == 1 && tag[0] >= '0' && tag[0] <= '9'; }

}  // namespace attackertest
