/*
 * Keeps a rolling record of both fighters' bone poses and, after a counter, freezes the latest
 * stretch of it and loops it in slow motion. Start hooks the impact callback that stamps the
 * counter's time; LateUpdate records each frame until the attacker is down, then KeepWindow copies
 * the frames and Dress binds every drawn solid to a bone. From then on LateUpdate only advances
 * the shown index, and ShapesAt rebuilds the picture for an index from the recorded poses and
 * those bindings. Clip saving is handed to a shared handler that reports back through
 * ShowClipState.
 */
#include "replay/CounterReplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene/RagdollComponent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "fighters/ColliderCheck.h"
#include "fighters/Role.h"
#include "fighters/RoleControl.h"

namespace {

// A little more than the window: the knock-down is found a frame after it happens.
constexpr double kKeepSeconds = CounterReplay::kWindowSeconds + 0.25;

engine::CameraView SecondCamera() {
    // In front of the defender and to its left, above the heads: the main camera sees the fight from
    // the side, this one sees both faces and the limb that countered.
    const glm::vec3 target{0.0f, 0.85f, 0.75f};
    engine::CameraView c;
    c.position = glm::vec3(-2.3f, 1.75f, 3.4f);
    // The rotation is derived from position and target, so moving either one keeps the camera
    // aimed at the target.
    c.rotation = glm::quatLookAtLH(glm::normalize(target - c.position), glm::vec3(0.0f, 1.0f, 0.0f));
    c.verticalFovDegrees = 42.0f;
    return c;
}

}  // namespace

// A function-local static, so all replays share one handler and it can be set before any replay
// exists.
std::function<void(CounterReplay&)>& CounterReplay::ClipHandler() {
    static std::function<void(CounterReplay&)> handler;
    return handler;
}

void CounterReplay::SaveClip() {
    if (!playing_ && window_.empty()) {
        engine::Log("clip: no counter to save yet");
        return;
    }
    // A Failed clip passes this test, so pressing the button again retries it.
    if (clipState_ == ClipState::Saving || clipState_ == ClipState::Saved) {
        engine::Log(clipState_ == ClipState::Saving ? "clip: already being saved" : "clip: already saved");
        return;
    }
    if (auto& handler = ClipHandler()) {
        handler(*this);
    } else {
        engine::Log("clip: this run cannot encode clips");
    }
}

void CounterReplay::ShowClipState(ClipState state, float done) {
    // A whole 100 only once it is saved: the file's end is still being written.
    const int percent = state == ClipState::Saving ? static_cast<int>(std::clamp(done, 0.0f, 0.99f) * 100.0f) : -1;
    // Progress reports that don't change the whole percent stop here and leave the label alone:
    // 0.251 and 0.258 both give 25. A done of 1.0 is clamped and shows 99.
    if (state == clipState_ && percent == shownPercent_) return;
    // Stored before the label is looked up, so GetClipState stays right on a screen without a
    // label.
    clipState_ = state;
    shownPercent_ = percent;
    engine::Text* label = clipLabel.Get();
    if (!label) return;
    switch (state) {
        case ClipState::None:
            label->text = "Save clip";
            break;
        case ClipState::Saving:
            label->text = "Saving " + std::to_string(percent) + "%";
            break;
        case ClipState::Saved:
            label->text = "Clip saved";
            break;
        case ClipState::Failed:
            label->text = "Not saved";
            break;
    }
}

// Rotates first and translates second; the other order would swing the bone's position around the
// world origin.
glm::mat4 CounterReplay::PoseMatrix(const PosAndRotate& p) {
    return glm::translate(glm::mat4(1.0f), p.Pos) * glm::mat4_cast(p.Rotate);
}

void CounterReplay::Start() {
    camera_ = SecondCamera();
    if (view) view->gameObject().SetActive(false);
    if (!roleControl) return;
    // The callback stays with the RoleControl, so it tests this reference before it touches the
    // replay.
    engine::Ref<CounterReplay> self(this);
    // Beside whoever already listens (the fight's feedback): this one only notes the time.
    roleControl->onImpact = [self, before = roleControl->onImpact](const char* kind, glm::vec3 point, float strength) {
        if (before) before(kind, point, strength);
        // Only the first counter is stamped: once counterTime_ is 0 or more, later ones leave it
        // as it is.
        if (self && std::strcmp(kind, "counter") == 0 && self->counterTime_ < 0.0) {
            self->counterTime_ = engine::Time::GameTimeExact();
        }
    };
}

void CounterReplay::Record() {
    RoleControl* rc = roleControl.Get();
    if (!rc) return;
    // Frames that fell out of the kept time lend their buffers: no allocation in a running fight.
    ReplayPoseFrame f;
    if (!spare_.empty()) {
        f = std::move(spare_.back());
        spare_.pop_back();
    }
    f.frame = engine::Time::FrameCount();
    f.time = engine::Time::GameTimeExact();
    const Role* bodies[2] = {rc->roleDefenseShow.Get(), rc->roleAttackShow.Get()};
    for (int b = 0; b < 2; ++b) {
        // A recycled frame still holds its old bones. Clearing keeps the buffer's capacity and
        // leaves the list empty when the body is missing.
        f.bones[b].clear();
        if (!bodies[b]) continue;
        f.bones[b].assign(bodies[b]->lastBonesPosRotate.begin(), bodies[b]->lastBonesPosRotate.end());
    }
    recent_.push_back(std::move(f));
    // Age is measured against the newest frame, which therefore always stays. With the newest at
    // 10.00 s, a frame at 8.24 s is 1.76 s old and goes, since 1.75 s are kept.
    while (!recent_.empty() && recent_.back().time - recent_.front().time > kKeepSeconds) {
        spare_.push_back(std::move(recent_.front()));
        recent_.pop_front();
    }
}

void CounterReplay::LateUpdate() {
    if (stopped_) return;
    if (playing_) {
        playedFor_ += engine::Time::DeltaTime();
        shown_ = IndexAt(playedFor_);
        return;
    }
    // Recording comes before the landing test, so the knock-down frame itself is the last one in
    // the window.
    Record();
    if (counterTime_ < 0.0) return;
    // The knock-down: the attacker lies (limp, hips low), or it is time anyway.
    const double now = engine::Time::GameTimeExact();
    bool landed = now - counterTime_ >= kKnockDownBy;
    if (const Role* attacker = roleControl ? roleControl->roleAttackShow.Get() : nullptr) {
        const engine::RagdollComponent* ragdoll = attacker->ragdoll.Get();
        const auto hips = attacker->lastBonesPosRotate.find(engine::HumanoidBone::Hips);
        // Without a ragdoll or a hips record this test can't succeed, and the time limit above
        // ends the wait instead.
        if (ragdoll && ragdoll->State() == engine::RagdollState::Dead && hips != attacker->lastBonesPosRotate.end() &&
            hips->second.Pos.y < kLandedHips) {
            landed = true;
        }
    }
    if (landed) KeepWindow();
}

void CounterReplay::KeepWindow() {
    knockDown_ = recent_.empty() ? engine::Time::GameTimeExact() : recent_.back().time;
    for (const ReplayPoseFrame& f : recent_) {
        // The limit is exclusive: with the knock-down at 20.0 s, a frame at 18.6 s is kept and one
        // at 18.5 s is not.
        if (knockDown_ - f.time < kWindowSeconds) window_.push_back(f);
    }
    recent_.clear();
    if (window_.empty()) return;
    // A counter at 10.0 s in a window that begins at 9.3 s gives 0.7. The clamp covers a counter
    // older than the oldest kept frame.
    counterOffset_ = std::max(0.0, counterTime_ - window_.front().time);
    // Dress reads the window's last frame, so the window must be filled first.
    Dress();
    playing_ = true;
    playedFor_ = 0.0;
    shown_ = 0;
    if (view) view->gameObject().SetActive(true);
}

void CounterReplay::Dress() {
    RoleControl* rc = roleControl.Get();
    if (!rc) return;
    Role* bodies[2] = {rc->roleDefenseShow.Get(), rc->roleAttackShow.Get()};
    // The newest recorded pose is the reference, because the solids are measured as they stand
    // now.
    const ReplayPoseFrame& last = window_.back();
    std::vector<const engine::GameObject*> bodyRoots;
    for (int b = 0; b < 2; ++b) {
        Role* role = bodies[b];
        engine::RagdollComponent* ragdoll = role ? role->ragdoll.Get() : nullptr;
        // A body skipped here isn't added to bodyRoots either, so its solids are taken as part of
        // the still stage below.
        if (!ragdoll) continue;
        bodyRoots.push_back(&role->gameObject());
        // The drawn figure is the physical one: place its solids as the bodies carry them now.
        ragdoll->UpdateVisuals();
        std::unordered_map<const engine::Transform*, engine::HumanoidBone> boneOf;
        for (const ColliderCheck* relay : role->roleBones) {
            if (!relay || relay->roleMuscle < 0) continue;
            if (const engine::Transform* t = ragdoll->MuscleTarget(relay->roleMuscle)) boneOf[t] = relay->currentBones;
        }
        std::unordered_map<engine::HumanoidBone, glm::mat4> poseNow;
        for (const auto& [bone, pose] : last.bones[static_cast<size_t>(b)]) poseNow[bone] = PoseMatrix(pose);
        for (engine::ShapeRenderer* shape : role->gameObject().GetComponentsInChildren<engine::ShapeRenderer>(false)) {
            if (!shape->IsActiveAndEnabled()) continue;
            // The solid rides on the nearest bone above it that a muscle moves (else the hips).
            engine::HumanoidBone bone = engine::HumanoidBone::Hips;
            for (const engine::Transform* t = &shape->transform(); t; t = t->Parent()) {
                if (auto it = boneOf.find(t); it != boneOf.end()) {
                    bone = it->second;
                    break;
                }
            }
            auto pose = poseNow.find(bone);
            // A solid whose bone has no recorded pose is left out of the replay altogether, as the
            // stage pass skips everything under a body's root.
            if (pose == poseNow.end()) continue;
            DressedShape d;
            d.body = b;
            d.bone = bone;
            d.shape = engine::ShapeSnapshot::Of(*shape);
            // Expresses the solid in its bone's space. Without rotation, a bone at x = 2.0 and a
            // solid at x = 2.3 give an offset of 0.3, so a frame with the bone at 1.0 draws the
            // solid at 1.3.
            d.local = glm::inverse(pose->second) * d.shape.world;
            dressed_.push_back(d);
        }
    }
    // The stage stands still: everything else drawn, as it is now.
    for (engine::Component* c : gameObject().scene().LiveComponents()) {
        auto* shape = dynamic_cast<engine::ShapeRenderer*>(c);
        if (!shape || !shape->IsActiveAndEnabled()) continue;
        bool onBody = false;
        for (const engine::Transform* t = &shape->transform(); t && !onBody; t = t->Parent()) {
            for (const engine::GameObject* root : bodyRoots) onBody = onBody || &t->gameObject() == root;
        }
        if (!onBody) stage_.push_back(engine::ShapeSnapshot::Of(*shape));
    }
}

size_t CounterReplay::IndexAt(double seconds) const {
    if (window_.empty()) return 0;
    const double span = window_.back().time - window_.front().time;
    double t = seconds / kSlowdown;
    // The loop is one average frame longer than the span, so the last frame gets its turn before
    // the wrap. Frames at 0, 0.1, 0.2 and 0.3 s loop every 0.4 s: 1.4 s of playback is 0.35 s of
    // fight and shows index 3, while 1.8 s wraps to 0.05 s and shows index 0. A zero span skips
    // fmod, which would return NaN for a zero divisor.
    if (span > 0.0)
        t = std::fmod(t, span + (window_.size() > 1 ? (span / static_cast<double>(window_.size() - 1)) : 0.0));
    const double at = window_.front().time + t;
    // Finds the last frame that is due; the small tolerance keeps rounding from holding back a
    // frame whose time has just been reached.
    size_t i = 0;
    while (i + 1 < window_.size() && window_[i + 1].time <= at + 1e-9) ++i;
    return i;
}

// Final: LateUpdate neither records nor plays afterwards. The window and the bindings stay, so
// ShapesAt and SaveClip still work.
void CounterReplay::Stop() {
    stopped_ = true;
    playing_ = false;
    if (view) view->gameObject().SetActive(false);
}

void CounterReplay::ShapesAt(size_t index, std::vector<engine::ShapeSnapshot>& out) const {
    // Replaces whatever `out` held, and an index past the window yields the stage alone.
    out.assign(stage_.begin(), stage_.end());
    if (index >= window_.size()) return;
    const ReplayPoseFrame& f = window_[index];
    std::array<std::unordered_map<engine::HumanoidBone, glm::mat4>, 2> poses;
    for (size_t b = 0; b < 2; ++b) {
        for (const auto& [bone, pose] : f.bones[b]) poses[b][bone] = PoseMatrix(pose);
    }
    for (const DressedShape& d : dressed_) {
        auto it = poses[static_cast<size_t>(d.body)].find(d.bone);
        if (it == poses[static_cast<size_t>(d.body)].end()) continue;
        // Works on a copy, so the bound solid keeps its own matrix for the next call.
        engine::ShapeSnapshot s = d.shape;
        s.world = it->second * d.local;
        out.push_back(s);
    }
}
