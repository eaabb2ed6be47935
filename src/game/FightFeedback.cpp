#include "game/FightFeedback.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "audio/Sound.h"
#include "camera/MainCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Events.h"
#include "engine/scene/RagdollComponent.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "fighters/ColliderCheck.h"
#include "fighters/Role.h"
#include "fighters/RoleControl.h"
#include "game/GamePanel.h"
#include "game/GlobalHandle.h"

namespace {

// Block: a crisp clank, small and cool. Hit: a heavy red thud on the defender. Counter: the biggest
// of all, a golden burst and a white flash, then the fall.
const FightFeedback::Feel kFeels[] = {
    {.kind = "block",
     .hitStopSeconds = 0.06,
     .kick = 0.035f,
     .rollDegrees = 0.6f,
     .kickSeconds = 0.18f,
     .markSprite = "impact_block",
     .markColour = {0.55f, 0.9f, 1.0f, 1.0f},
     .markSize = 250.0f,
     .markSeconds = 0.3f,
     .flashSprite = "",
     .flashColour = {0.6f, 0.85f, 1.0f, 0.12f},
     .flashSeconds = 0.12f},
    {.kind = "hit",
     .hitStopSeconds = 0.09,
     .kick = 0.07f,
     .rollDegrees = 1.6f,
     .kickSeconds = 0.25f,
     .markSprite = "impact_hit",
     .markColour = {0.95f, 0.12f, 0.1f, 1.0f},
     .markSize = 300.0f,
     .markSeconds = 0.45f,
     .flashSprite = "flash_vignette",
     .flashColour = {0.85f, 0.0f, 0.0f, 0.55f},
     .flashSeconds = 0.35f},
    {.kind = "counter",
     .hitStopSeconds = 0.12,
     .kick = 0.12f,
     .rollDegrees = 2.5f,
     .kickSeconds = 0.3f,
     .markSprite = "impact_counter",
     .markColour = {1.0f, 0.82f, 0.2f, 1.0f},
     .markSize = 480.0f,
     .markSeconds = 0.5f,
     .flashSprite = "",
     .flashColour = {1.0f, 0.97f, 0.85f, 0.6f},
     .flashSeconds = 0.25f},
};

/// Bone displacement per frame at which a kick is at its strongest (world units).
constexpr float kStrongMove = 0.04f;
/// Following the fall: the drawn camera keeps its eye on a point between the fighters, mostly the
/// falling attacker, takes that much of the point's movement along, pushes in while it falls and
/// draws back once it lies (so the defender's win is in the picture), at this rate per second.
constexpr float kFollowAttackerWeight = 0.7f;
constexpr glm::vec2 kFollowShare{0.9f, 0.5f};
constexpr float kFollowPushIn = 0.35f;
constexpr float kFollowDrawBack = -0.5f;
constexpr float kFollowRate = 3.0f;
/// The fall is heard when the dead attacker's hips are this low, or this long after the counter.
constexpr float kLandedHips = 0.45f;
constexpr float kFallHeardBy = 1.4f;

void SetShown(engine::Component* c, bool shown) {
    if (c && c->gameObject().activeSelf() != shown) c->gameObject().SetActive(shown);
}

}  // namespace

const FightFeedback::Feel* FightFeedback::FeelOf(const std::string& kind) {
    for (const Feel& f : kFeels) {
        if (kind == f.kind) return &f;
    }
    return nullptr;
}

void FightFeedback::Awake() {
    if (!roleControl) return;
    engine::Ref<FightFeedback> self(this);
    roleControl->onImpact = [self](const char* kind, glm::vec3 point, float strength) {
        if (self) self->OnImpact(kind, point, strength);
    };
}

void FightFeedback::OnDestroy() {
    if (roleControl) roleControl->onImpact = nullptr;
    if (MainCamera* camera = MainCamera::Main()) {
        camera->drawOffset = glm::vec3(0.0f);
        camera->drawTurn = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
}

double FightFeedback::TakeHitStop() {
    const double hold = hitStop_;
    hitStop_ = 0.0;
    return hold;
}

void FightFeedback::OnImpact(const char* kind, glm::vec3 point, float strength) {
    const Feel* feel = kind ? FeelOf(kind) : nullptr;
    if (!feel) return;
    const bool finite = std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
    if (!finite) return;
    if (!std::isfinite(strength) || strength < 0.0f) strength = 0.0f;
    engine::Events::Emit(
        "impact", {{"kind", feel->kind}, {"x", point.x}, {"y", point.y}, {"z", point.z}, {"strength", strength}});

    last_ = feel;
    point_ = point;
    // Ages start below zero: the impact's own frame (this one) shows everything at its peak.
    markAge_ = -engine::Time::DeltaTime();
    flashAge_ = -engine::Time::DeltaTime();
    hitStop_ = std::max(hitStop_, feel->hitStopSeconds);

    // The kick: along the push on screen, a little downward for weight, stronger for a faster bone.
    if (MainCamera* camera = MainCamera::Main()) {
        const bool counter = feel == &kFeels[2];
        const glm::vec3 push = counter ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 0.0f, -1.0f);
        const glm::vec2 onScreen{glm::dot(push, camera->ScreenRightDirection()),
                                 glm::dot(push, camera->ScreenUpDirection()) - 0.4f};
        const float scale = 0.75f + 0.5f * std::clamp(strength / kStrongMove, 0.0f, 1.0f);
        kick_.Start(onScreen, feel->kick * scale, feel->rollDegrees * scale, feel->kickSeconds);
        kickFresh_ = true;
    }

    if (feel == &kFeels[0]) GlobalHandle::PlayEffect(&Sound::HammerHit);
    if (feel == &kFeels[1]) GlobalHandle::PlayEffect(&Sound::BloodSplater);
    if (feel == &kFeels[2]) {
        GlobalHandle::PlayEffect(&Sound::SpearHit);
        following_ = FollowPoint(hipsAtCounter_);
        fallHeard_ = false;
        sinceCounter_ = 0.0f;
    }
}

bool FightFeedback::HipsOf(const Role* body, glm::vec3& out) {
    if (!body) return false;
    for (ColliderCheck* relay : body->roleBones) {
        if (relay && relay->currentBones == engine::HumanoidBone::Hips) {
            out = relay->transform().Position();
            return true;
        }
    }
    return false;
}

bool FightFeedback::FollowPoint(glm::vec3& out) const {
    glm::vec3 attacker{0.0f}, defender{0.0f};
    if (!roleControl || !HipsOf(roleControl->roleAttackShow.Get(), attacker)) return false;
    if (!HipsOf(roleControl->roleDefenseShow.Get(), defender)) defender = attacker;
    out = glm::mix(defender, attacker, kFollowAttackerWeight);
    return true;
}

void FightFeedback::LateUpdate() {
    const float dt = engine::Time::DeltaTime();
    UpdateMark(dt);
    UpdateFlash(dt);
    UpdateRing();
    UpdateCamera(dt);

    // The attacker's fall is heard when it lands (or, at the latest, a while after the counter).
    if (following_ && !fallHeard_) {
        sinceCounter_ += dt;
        Role* attacker = roleControl ? roleControl->roleAttackShow.Get() : nullptr;
        engine::RagdollComponent* ragdoll = attacker ? attacker->ragdoll.Get() : nullptr;
        glm::vec3 hips{0.0f};
        const bool dead = ragdoll && ragdoll->State() == engine::RagdollState::Dead;
        if ((dead && HipsOf(attacker, hips) && hips.y < kLandedHips) || sinceCounter_ >= kFallHeardBy) {
            fallHeard_ = true;
            GlobalHandle::PlayEffect(&Sound::EnemyDeath);
        }
    }
}

void FightFeedback::UpdateMark(float dt) {
    if (!impactMark || !impactImage) return;
    markAge_ += dt;
    MainCamera* camera = MainCamera::Main();
    if (!last_ || !camera || markAge_ >= last_->markSeconds) {
        SetShown(impactMark.Get(), false);
        return;
    }
    // Where the picture shows the contact point (the kick moves the mark with the figures).
    const glm::vec3 p = camera->DrawnScreenPoint(point_);
    const glm::vec2 screen = engine::Screen::Size();
    if (p.z <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) {
        SetShown(impactMark.Get(), false);
        return;
    }
    const float u = std::clamp(markAge_ / last_->markSeconds, 0.0f, 1.0f);
    SetShown(impactMark.Get(), true);
    impactMark->SetAnchors(glm::vec2(p.x, p.y) / screen);
    impactMark->sizeDelta = glm::vec2(last_->markSize * (1.0f + 0.6f * u));
    impactImage->sprite = last_->markSprite;
    impactImage->color = last_->markColour;
    impactImage->color.a *= (1.0f - u) * (1.0f - u * 0.5f);
    // The painters draw the burst opening up as it fades.
    impactImage->fillAmount = u;
}

void FightFeedback::UpdateFlash(float dt) {
    if (!screenFlash) return;
    flashAge_ += dt;
    if (!last_ || flashAge_ >= last_->flashSeconds) {
        SetShown(screenFlash.Get(), false);
        return;
    }
    const float u = std::clamp(flashAge_ / last_->flashSeconds, 0.0f, 1.0f);
    SetShown(screenFlash.Get(), true);
    screenFlash->sprite = last_->flashSprite;
    screenFlash->color = last_->flashColour;
    screenFlash->color.a *= 1.0f - u;
}

void FightFeedback::UpdateRing() {
    if (!counterRing || !ringImage) return;
    ringProgress_ = roleControl ? roleControl->CounterProgress() : 0.0f;
    // Around the marker of the limb that presses: the only one left shown once a limb is picked.
    engine::RectTransform* marker = nullptr;
    if (GamePanel* panel = gamePanel.Get()) {
        engine::RectTransform* hand = panel->touchHandImg.Get();
        engine::RectTransform* foot = panel->touchFootImg.Get();
        const bool handShown = hand && hand->gameObject().activeInHierarchy();
        const bool footShown = foot && foot->gameObject().activeInHierarchy();
        if (handShown != footShown) marker = handShown ? hand : foot;
    }
    if (ringProgress_ <= 0.0f || !marker) {
        SetShown(counterRing.Get(), false);
        return;
    }
    SetShown(counterRing.Get(), true);
    counterRing->SetAnchors(marker->anchorMin);
    ringImage->fillAmount = ringProgress_;
    // From orange toward gold as the counter nears.
    ringImage->color =
        glm::mix(glm::vec4(1.0f, 0.55f, 0.15f, 0.95f), glm::vec4(1.0f, 0.9f, 0.25f, 1.0f), ringProgress_);
}

void FightFeedback::UpdateCamera(float dt) {
    MainCamera* camera = MainCamera::Main();
    if (!camera) return;
    kick_.Advance(kickFresh_ ? 0.0f : dt);
    kickFresh_ = false;

    if (following_) {
        glm::vec3 point{0.0f};
        if (FollowPoint(point)) {
            const glm::vec3 drop = point - hipsAtCounter_;
            const glm::vec3 want{glm::dot(drop, camera->ScreenRightDirection()) * kFollowShare.x,
                                 glm::dot(drop, camera->ScreenUpDirection()) * kFollowShare.y,
                                 fallHeard_ ? kFollowDrawBack : kFollowPushIn};
            follow_ += (want - follow_) * (1.0f - std::exp(-kFollowRate * std::max(dt, 0.0f)));
        }
    }
    const glm::vec2 k = kick_.Offset();
    const engine::Transform& pose = camera->transform();
    camera->drawOffset = pose.Right() * (k.x + follow_.x) + pose.Up() * (k.y + follow_.y) + pose.Forward() * follow_.z;
    camera->drawTurn = glm::angleAxis(glm::radians(kick_.Roll()), glm::vec3(0.0f, 0.0f, 1.0f));
}
