#include "apps/counterpose/AutoplayBot.h"

#include <algorithm>

#include "camera/MainCamera.h"
#include "engine/anim/HumanoidBone.h"
#include "engine/core/GameObject.h"
#include "engine/scene/AnimatorComponent.h"
#include "engine/ui/Pointer.h"

namespace app {
namespace {

constexpr double kTapGap = 0.25;       // a person does not tap faster than this
constexpr double kDragLimit = 2.0;     // seconds of one drag before letting go
constexpr double kRetryAfter = 1.2;    // seconds after letting go with nothing resolved: drag again
constexpr float kCloseEnough = 24.0f;  // pixels between the limb's marker and the aim point
constexpr float kMaxStep = 40.0f;      // pixels a finger moves in one frame

// The attacker is the figure built under the object named "Attack".
bool UnderAttacker(const engine::Transform& t) {
    for (const engine::Transform* p = &t; p; p = p->Parent()) {
        if (p->gameObject().name == "Attack") return true;
    }
    return false;
}

}  // namespace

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

bool AutoplayBot::TargetOnScreen(bool hand, glm::vec2& out) const {
    MainCamera* camera = MainCamera::Main();
    if (!camera) return false;
    for (engine::AnimatorComponent* a : engine::AnimatorComponent::All()) {
        if (!a || !UnderAttacker(a->transform())) continue;
        // Chest and spine strike in no attack of the catalogue.
        engine::Transform* bone =
            a->GetBoneTransform(hand ? engine::HumanoidBone::Chest : engine::HumanoidBone::Spine);
        if (!bone) continue;
        glm::vec3 p = camera->WorldToScreenPoint(bone->Position());
        if (p.z <= 0.0f) return false;
        out = {p.x, p.y};
        return true;
    }
    return false;
}

void AutoplayBot::Tap(glm::vec2 p) {
    pointer_->Press(p);
    releasePending_ = true;
}

void AutoplayBot::Step(double now) {
    if (releasePending_) {
        releasePending_ = false;
        pointer_->Release();
        lastTap_ = now;
        return;
    }
    if (!view_.Panel()) return;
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
                // Two tries with the hand, then two with the foot, and so on.
                pickedHand_ = (attempts_ / 2) % 2 == 0;
                pointer_->Press(*view_.CenterOf(pickedHand_ ? "hand" : "foot"));
                state_ = State::Dragging;
                stateSince_ = now;
            }
            return;
        }
        case State::Dragging: {
            glm::vec2 aim;
            auto marker = view_.CenterOf(pickedHand_ ? "hand" : "foot");
            if (!marker || !TargetOnScreen(pickedHand_, aim) || now - stateSince_ > kDragLimit) {
                pointer_->Release();
                state_ = State::Released;
                stateSince_ = now;
                return;
            }
            glm::vec2 error = aim - *marker;
            float distance = glm::length(error);
            if (distance < kCloseEnough) {
                pointer_->Release();
                state_ = State::Released;
                stateSince_ = now;
                return;
            }
            // Part of the way each frame: the limb lags behind the finger.
            glm::vec2 step = error * 0.25f;
            float length = glm::length(step);
            if (length > kMaxStep) step *= kMaxStep / length;
            pointer_->MoveBy(step);
            return;
        }
        case State::Released:
            if (now - stateSince_ > kRetryAfter) {
                // A press anywhere continues the limb picked before.
                pointer_->Press(pointer_->Position());
                state_ = State::Dragging;
                stateSince_ = now;
            }
            return;
    }
}

}  // namespace app
