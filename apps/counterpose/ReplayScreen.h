#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/counterpose/ClipMaker.h"
#include "engine/core/Ref.h"
#include "engine/render/ShapeSnapshot.h"

class CounterReplay;
namespace engine {
class OffscreenView;
class Scene;
class UiCanvasDrawer;
}  // namespace engine

namespace app {

/// The counter replay as a window shows it: its picture over the win screen (the second camera drawn
/// into a texture of its own before the interface, shown by the "counter_replay" painter) and the clips
/// the player asks for (the clip button, F9), made a few pictures a frame within a small budget while
/// the game goes on, encoded on a worker thread. A clip outlives the level it was asked for in; one
/// still being made when this goes is dropped (no file left). One per window run, on the GL thread;
/// it owns the process's clip handler while it lives.
class ReplayScreen {
public:
    struct Def {
        /// Wall seconds a frame may spend drawing clip pictures (at least one is drawn when the encoder
        /// has room).
        double clipBudgetSeconds = 0.004;
        ClipDef clip;
        /// Where a new clip goes (empty: the data folder's "clips", named after the wall clock).
        std::function<std::string()> clipPath;
        /// Hand a saved clip to the platform's share sheet.
        bool share = true;
    };

    ReplayScreen(engine::Scene& scene, engine::UiCanvasDrawer& drawer);
    ReplayScreen(engine::Scene& scene, engine::UiCanvasDrawer& drawer, Def def);
    ~ReplayScreen();
    ReplayScreen(const ReplayScreen&) = delete;
    ReplayScreen& operator=(const ReplayScreen&) = delete;

    /// Every rendered frame, before the interface is drawn: the picture, then the clips' share.
    void BeforeUi();
    /// The replay of the current load of the play scene, or nullptr.
    CounterReplay* Replay();
    /// F9: the clip of the replay shown now.
    void SaveClipKey();

    /// Clips asked for and not finished.
    size_t ClipsInMaking() const { return jobs_.size(); }
    /// Paths of the clips saved so far, in order.
    const std::vector<std::string>& SavedClips() const { return saved_; }
    /// Clips that could not be made.
    int FailedClips() const { return failed_; }

private:
    struct Pending {
        std::unique_ptr<ClipJob> job;
        engine::Ref<CounterReplay> replay;  ///< whose button shows the progress (empty once the level is left)
        double startedAt = 0.0;             ///< wall seconds
    };
    void StartClip(CounterReplay& replay);
    void StepClips();
    void DrawPicture(CounterReplay& replay);

    engine::Scene* scene_;
    engine::UiCanvasDrawer* drawer_;
    Def def_;
    engine::Ref<CounterReplay> replay_;
    std::unique_ptr<engine::OffscreenView> pip_;
    bool pipFailed_ = false;
    std::vector<engine::ShapeSnapshot> pipShapes_;
    std::vector<Pending> jobs_;  ///< made one after another, oldest first
    std::vector<std::string> saved_;
    int failed_ = 0;
};

/// A new clip's path in the data folder: "clips/counter-<milliseconds since 1970>.mp4".
std::string NewClipPath();

}  // namespace app
