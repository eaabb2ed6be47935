#include "apps/counterpose/AutoplayBot.h"

#include <glm/geometric.hpp>

#include "camera/MainCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Pointer.h"
#include "fighters/RoleAttackControl.h"
#include "fighters/RoleControl.h"
#include "game/GameController.h"
#include "game/GamePanel.h"

namespace app {
namespace {

constexpr double kTapGap = 0.25;     // a person does not tap faster than this
constexpr double kSettle = 0.3;      // seconds the finger rests at its goal before letting go
constexpr double kRetryAfter = 1.2;  // seconds after letting go with nothing resolved: drag again
// A foot on a standing leg only just past the bone's line: pressed harder, it shoves the leg away, and
// a bone moving away from the defender does not count toward the counter.
constexpr float kLightPress = 10.0f;
constexpr float kMaxStep = 40.0f;                    // pixels a finger moves in one frame
const glm::vec3 kHandAimOffset{0.0f, 0.0f, -0.12f};  // the front of the attacker's chest

bool Strikes(const RoleAttackControl* control, engine::HumanoidBone bone) {
    if (!control) return false;
    for (engine::HumanoidBone b : control->showClip.attackBones)
        if (b == bone) return true;
    return false;
}

const RoleAttackControl* AttackControl(engine::Scene& scene) {
    GamePanel* panel = ScreenView(scene).Panel();
    if (!panel || !panel->gameController || !panel->gameController->roleControl) return nullptr;
    return panel->gameController->roleControl->roleAttackControl.Get();
}

/// A kick: a leg strikes and no arm does.
bool IsKick(const RoleAttackControl* control) {
    using engine::HumanoidBone;
    if (!control) return false;
    bool leg = false;
    for (HumanoidBone b : control->showClip.attackBones) {
        switch (b) {
            case HumanoidBone::LeftUpperLeg:
            case HumanoidBone::RightUpperLeg:
            case HumanoidBone::LeftLowerLeg:
            case HumanoidBone::RightLowerLeg:
            case HumanoidBone::LeftFoot:
            case HumanoidBone::RightFoot:
                leg = true;
                break;
            case HumanoidBone::LeftUpperArm:
            case HumanoidBone::RightUpperArm:
            case HumanoidBone::LeftLowerArm:
            case HumanoidBone::RightLowerArm:
            case HumanoidBone::LeftHand:
            case HumanoidBone::RightHand:
                return false;
            default:
                break;
        }
    }
    return leg;
}

/// The left leg strikes and the right does not: the attacker stands on its right leg, the one in front
/// of the defender's left foot.
bool LeftLegStrikes(const RoleAttackControl* control) {
    using engine::HumanoidBone;
    const bool left = Strikes(control, HumanoidBone::LeftLowerLeg) || Strikes(control, HumanoidBone::LeftFoot);
    const bool right = Strikes(control, HumanoidBone::RightLowerLeg) || Strikes(control, HumanoidBone::RightFoot);
    return left && !right;
}

}  // namespace

std::optional<glm::vec2> AttackerPointOnScreen(engine::Scene& scene, const std::string& part) {
    MainCamera* camera = MainCamera::Main();
    if (!camera) return std::nullopt;
    for (engine::GameObject* root : scene.RootObjects()) {
        engine::Transform* attacker = root->transform().FindDeep("Attack");
        if (!attacker) continue;
        auto at = [&](const char* name) -> std::optional<glm::vec3> {
            engine::Transform* t = attacker->FindDeep(name);
            if (!t) return std::nullopt;
            return t->Position();
        };
        std::optional<glm::vec3> world;
        if (part == "chest") {
            if (auto p = at("DEF.spine.01")) world = *p + kHandAimOffset;
        } else if (part == "head") {
            world = at("DEF.head");
        } else if (part == "hips") {
            if (auto p = at("DEF.hips")) world = *p + glm::vec3(0.0f, 0.0f, -0.1f);
        } else if (part == "fist" || part == "forearm") {
            // The guard of an arm that does not strike: the attacker's right faces the defender's left
            // hand, so that one unless it strikes.
            const RoleAttackControl* control = AttackControl(scene);
            const bool left = Strikes(control, engine::HumanoidBone::RightLowerArm) ||
                              Strikes(control, engine::HumanoidBone::RightHand);
            auto hand = at(left ? "DEF.hand.L" : "DEF.hand.R");
            auto elbow = at(left ? "DEF.forarm.L" : "DEF.forarm.R");
            if (hand && elbow) world = part == "fist" ? *hand : (*hand + *elbow) * 0.5f;
        } else if (part == "knee" || part == "thigh") {
            // The leg that does not strike; the left when both do.
            const RoleAttackControl* control = AttackControl(scene);
            const bool right = Strikes(control, engine::HumanoidBone::LeftLowerLeg) &&
                               !Strikes(control, engine::HumanoidBone::RightLowerLeg);
            auto knee = at(right ? "DEF.shin.R" : "DEF.shin.L");
            auto hip = at(right ? "DEF.leg.R" : "DEF.leg.L");
            if (knee && hip) world = part == "knee" ? *knee : (*knee + *hip) * 0.5f;
        } else if (part == "kickThigh") {
            // The thigh of a kicking leg whose shin and foot strike: raised toward the defender, and free.
            const RoleAttackControl* control = AttackControl(scene);
            const bool left = Strikes(control, engine::HumanoidBone::LeftLowerLeg);
            const engine::HumanoidBone upper =
                left ? engine::HumanoidBone::LeftUpperLeg : engine::HumanoidBone::RightUpperLeg;
            if (!Strikes(control, upper)) {
                auto knee = at(left ? "DEF.shin.L" : "DEF.shin.R");
                auto hip = at(left ? "DEF.leg.L" : "DEF.leg.R");
                if (knee && hip) world = *knee * 0.7f + *hip * 0.3f;
            }
        }
        if (!world) return std::nullopt;
        glm::vec3 p = camera->WorldToScreenPoint(*world);
        if (p.z <= 0.0f) return std::nullopt;
        return glm::vec2(p.x, p.y);
    }
    return std::nullopt;
}

AutoplayBot::AutoplayBot(engine::Scene& scene, engine::ScriptPointer& pointer)
    : scene_(&scene), pointer_(&pointer), view_(scene) {}

void AutoplayBot::OnEvent(const nlohmann::json& event) {
    const std::string name = event.value("event", std::string());
    if (name == "attack_resolved") {
        ++attempts_;
    } else if (name == "win") {
        ++wins_;
    } else if (name == "skip") {
        ++skips_;
    } else if (name == "level_upgrade") {
        ++levelsDone_;
    } else if (name == "scene_load") {
        attempts_ = 0;
        state_ = State::Look;
    }
}

const AutoplayBot::Aim& AutoplayBot::CurrentAim() const {
    // A person who failed tries something else: the chest with the hand first, then the hips, the thigh
    // with the foot, the head, and round again.
    static const Aim kAims[] = {{true, "chest"}, {true, "hips"},  {false, "thigh"}, {true, "head"},
                                {false, "hips"}, {true, "chest"}, {false, "knee"},  {true, "hips"}};
    // Against a kick the striking leg fills the space below: the hand goes high, to the attacker's
    // guard (its arms held in front, the nearest part that does not strike) and upper body; the foot
    // goes to the standing leg, lightly.
    static const Aim kKickAims[] = {{true, "fist"},
                                    {true, "chest"},
                                    {true, "forearm"},
                                    {true, "head"},
                                    {true, "hips"},
                                    {true, "fist"},
                                    {false, "thigh", kLightPress},
                                    {true, "forearm"},
                                    {false, "knee", kLightPress}};
    // Against a left-leg kick or stomp the standing right leg is right in front of the defender's foot:
    // the foot goes to its knee and thigh first, pressing lightly.
    static const Aim kLeftKickAims[] = {{false, "knee", kLightPress},
                                        {false, "thigh", kLightPress},
                                        {true, "fist"},
                                        {false, "knee", kLightPress},
                                        {true, "chest"},
                                        {false, "thigh", kLightPress},
                                        {true, "forearm"},
                                        {true, "head"},
                                        {true, "hips"}};
    const RoleAttackControl* control = AttackControl(*scene_);
    if (IsKick(control) && LeftLegStrikes(control))
        return kLeftKickAims[static_cast<size_t>(attempts_) % (sizeof kLeftKickAims / sizeof kLeftKickAims[0])];
    if (IsKick(control)) return kKickAims[static_cast<size_t>(attempts_) % (sizeof kKickAims / sizeof kKickAims[0])];
    return kAims[static_cast<size_t>(attempts_) % (sizeof kAims / sizeof kAims[0])];
}

void AutoplayBot::Tap(glm::vec2 p) {
    pointer_->Press(p);
    releasePending_ = true;
}

void AutoplayBot::BeginDrag(double now, bool first) {
    auto marker = view_.CenterOf(pickedHand_ ? "hand" : "foot");
    auto target = AttackerPointOnScreen(*scene_, CurrentAim().part);
    if (!marker || !target) return;
    const glm::vec2 aim = *target;
    const glm::vec2 start = first ? *marker : pointer_->Position();
    pointer_->Press(start);
    // The limb's target moves with the finger one to one: aim the finger where the marker should end,
    // a little past the aim so the limb presses into the bone rather than stopping at its surface.
    glm::vec2 way = aim - *marker;
    const float length = glm::length(way);
    if (length > 1.0f) way += way / length * CurrentAim().pressIn;
    fingerGoal_ = start + way;
    state_ = State::Dragging;
    stateSince_ = now;
}

void AutoplayBot::Step(double now) {
    if (releasePending_) {
        releasePending_ = false;
        pointer_->Release();
        lastTap_ = now;
        return;
    }
    // A full-screen ad covers the game: a person waits for its close button and presses it.
    if (view_.Shown("ad")) {
        if (pointer_->Held()) pointer_->Release();
        state_ = State::Look;
        if (view_.Shown("ad_close") && now - lastTap_ >= kTapGap) Tap(*view_.CenterOf("ad_close"));
        return;
    }
    if (!view_.Panel()) return;
    // After a win the next button is all that matters, whatever the finger was doing.
    if (view_.Shown("next") && now - lastTap_ >= kTapGap) {
        if (pointer_->Held()) pointer_->Release();
        state_ = State::Look;
        return Tap(*view_.CenterOf("next"));
    }
    const bool handShown = view_.Shown("hand"), footShown = view_.Shown("foot");

    if (state_ != State::Look && !handShown && !footShown) {
        // The attack was resolved (or the level won): the touch closed under the finger.
        if (pointer_->Held()) pointer_->Release();
        state_ = State::Look;
        return;
    }

    switch (state_) {
        case State::Look: {
            if (now - lastTap_ < kTapGap) return;
            if (view_.Shown("next")) return Tap(*view_.CenterOf("next"));
            if (view_.Shown("skip") && attempts_ >= kSkipAfter) return Tap(*view_.CenterOf("skip"));
            if (view_.Shown("help")) return Tap(*view_.CenterOf("help"));
            if (handShown && footShown) {
                pickedHand_ = CurrentAim().hand;
                BeginDrag(now, true);
            }
            return;
        }
        case State::Dragging: {
            const glm::vec2 error = fingerGoal_ - pointer_->Position();
            const float distance = glm::length(error);
            if (distance > 0.5f) {
                pointer_->MoveBy(distance > kMaxStep ? error * (kMaxStep / distance) : error);
                stateSince_ = now;
                return;
            }
            // At the goal: hold still while the limb catches up (the attack is frozen), then let go.
            if (now - stateSince_ > kSettle) {
                pointer_->Release();
                state_ = State::Released;
                stateSince_ = now;
            }
            return;
        }
        case State::Released:
            if (now - stateSince_ > kRetryAfter) BeginDrag(now, false);
            return;
    }
}

}  // namespace app
