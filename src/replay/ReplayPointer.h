#pragma once

#include <memory>
#include <vector>

#include "engine/ui/Pointer.h"
#include "replay/ReplayFile.h"

namespace replay {

/// The frame that follows `previous` when nothing happens: no edges, the button held as it was, the
/// pointer where it was, no fingers.
engine::PointerFrame Carry(const engine::PointerFrame& previous);

/// Wraps the run's pointer source (script, bot or window) and writes down every frame that differs
/// from the carried-on one, with its frame number. The game sees exactly what the inner source gives.
class RecordingPointer final : public engine::PointerSource {
public:
    /// Records into `out` (which must outlive the pointer); `inner` may be nullptr (an idle pointer).
    RecordingPointer(std::unique_ptr<engine::PointerSource> inner, std::vector<PointerSample>& out);
    void Poll(const engine::PointerFrame& previous, engine::PointerFrame& next) override;
    /// Frames polled so far.
    std::int64_t Frames() const { return frame_; }
    engine::PointerSource* Inner() const { return inner_.get(); }

private:
    std::unique_ptr<engine::PointerSource> inner_;
    std::vector<PointerSample>* out_;
    std::int64_t frame_ = 0;
};

/// Plays recorded samples back frame by frame: recorded frames as they were, the others carried on.
class PlaybackPointer final : public engine::PointerSource {
public:
    explicit PlaybackPointer(std::vector<PointerSample> samples);
    void Poll(const engine::PointerFrame& previous, engine::PointerFrame& next) override;
    std::int64_t Frames() const { return frame_; }

private:
    std::vector<PointerSample> samples_;
    size_t next_ = 0;
    std::int64_t frame_ = 0;
};

}  // namespace replay
