/*
 * Shows a replay in the interface and turns clip requests into files, one job at a time. Each
 * frame BeforeUi draws the replay into an offscreen texture while it plays, then advances the
 * oldest clip job; the painter registered by the constructor later puts that texture into its
 * sprite box. Requests arrive through the clip handler and join a queue that StepClips empties
 * from the front. Both callbacks hold this object's address, so the destructor unhooks them before
 * anything they use goes away.
 */
#include "apps/counterpose/ReplayScreen.h"

#include <chrono>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Device.h"
#include "engine/render/OffscreenView.h"
#include "engine/render/UiCanvasDrawer.h"
#include "engine/render/UiLayer.h"
#include "platform/android/NativeCall.h"
#include "replay/CounterReplay.h"

namespace app {
namespace {

// Steady clock, so a change of the system time cannot distort a duration; only the difference of
// two readings means anything.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string NewClipPath() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return engine::Device::DataFolder() + "/clips/counter-" + std::to_string(ms) + ".mp4";
}

ReplayScreen::ReplayScreen(engine::Scene& scene, engine::UiCanvasDrawer& drawer) : ReplayScreen(scene, drawer, Def{}) {}

ReplayScreen::ReplayScreen(engine::Scene& scene, engine::UiCanvasDrawer& drawer, Def def)
    : scene_(&scene), drawer_(&drawer), def_(std::move(def)) {
    drawer_->Def().painters["counter_replay"] = [this](engine::UiLayer& ui, const engine::UiSpriteBox& box) {
        if (!pip_) return;
        // V runs from 1 down to 0, which turns the picture upright: a rendered GL texture has its
        // first row at the bottom.
        ui.Image({.texture = &pip_->Texture(),
                  .centre = box.centre,
                  .size = box.size,
                  .colour = box.colour,
                  .radius = 12.0f,
                  .uvMin = {0.0f, 1.0f},
                  .uvMax = {1.0f, 0.0f}});
    };
    CounterReplay::ClipHandler() = [this](CounterReplay& replay) { StartClip(replay); };
}

ReplayScreen::~ReplayScreen() {
    CounterReplay::ClipHandler() = nullptr;
    drawer_->Def().painters.erase("counter_replay");
    for (const Pending& p : jobs_) engine::Log("clip: dropped unfinished: " + p.job->Path());
    jobs_.clear();  // each job stops its encoder and removes its partial file
    pip_.reset();
}

CounterReplay* ReplayScreen::Replay() {
    // The reference empties when the level is left, so the next call looks the replay up again in
    // the scene.
    if (!replay_) {
        engine::GameObject* go = scene_->Find("CounterReplay");
        replay_.Reset(go ? go->GetComponentInChildren<CounterReplay>() : nullptr);
    }
    return replay_.Get();
}

void ReplayScreen::SaveClipKey() {
    if (CounterReplay* replay = Replay()) replay->SaveClip();
}

void ReplayScreen::StartClip(CounterReplay& replay) {
    const std::string path = def_.clipPath ? def_.clipPath() : NewClipPath();
    auto job = ClipJob::Start(replay, path, def_.clip);
    if (!job) {
        engine::Log("clip: not saved: " + path + ": " + job.Error());
        ++failed_;
        replay.ShowClipState(CounterReplay::ClipState::Failed);
        return;
    }
    engine::Log("clip: saving " + path);
    replay.ShowClipState(CounterReplay::ClipState::Saving, 0.0f);
    // The start time is taken at the request: a clip that waits 3 s behind another and takes 2 s
    // itself is logged as 5.00 s.
    jobs_.push_back({std::move(job.Value()), engine::Ref<CounterReplay>(&replay), WallSeconds()});
}

void ReplayScreen::StepClips() {
    if (jobs_.empty()) return;
    Pending& p = jobs_.front();
    p.job->Step(def_.clipBudgetSeconds);
    // Null once the level is left; the job still runs to its end, only the button updates are
    // skipped.
    CounterReplay* replay = p.replay.Get();
    if (!p.job->Done()) {
        if (replay) replay->ShowClipState(CounterReplay::ClipState::Saving, p.job->Progress());
        return;
    }
    if (p.job->GetState() == ClipJob::State::Saved) {
        char took[64];
        std::snprintf(took, sizeof took, ", made in %.2f s", WallSeconds() - p.startedAt);
        engine::Log("clip: saved " + DescribeClip(p.job->Path(), p.job->Report()) + took);
        saved_.push_back(p.job->Path());
        if (replay) replay->ShowClipState(CounterReplay::ClipState::Saved);
        // On the phone the clip goes to the share sheet; the desktop's bridge only notes the call.
        if (def_.share) NativeCall::Instance().ShareClip(p.job->Path());
    } else {
        engine::Log("clip: not saved: " + p.job->Path() + ": " + p.job->Error());
        ++failed_;
        if (replay) replay->ShowClipState(CounterReplay::ClipState::Failed);
    }
    // Must stay last: p refers to this element and dangles after the erase.
    jobs_.erase(jobs_.begin());
}

void ReplayScreen::DrawPicture(CounterReplay& replay) {
    if (pipFailed_) return;
    if (pip_ && !pip_->Live()) pip_.reset();  // the context it was made in is gone
    if (!pip_) {
        auto made = engine::OffscreenView::Create(360, 640);
        if (!made) {
            // Latched, so a failed creation is logged once and not retried every frame.
            pipFailed_ = true;
            engine::Log("counter replay: no picture: " + made.Error());
            return;
        }
        pip_ = std::move(made.Value());
    }
    replay.ShapesAt(replay.ShownIndex(), pipShapes_);
    pip_->Render(pipShapes_, replay.Camera(), engine::SceneLighting{});
}

void ReplayScreen::BeforeUi() {
    // Clips advance even when no replay is playing, so this condition guards the picture alone.
    if (CounterReplay* replay = Replay(); replay && replay->Playing()) DrawPicture(*replay);
    StepClips();
}

}  // namespace app
