#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/anim/HumanoidBone.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/CameraView.h"
#include "engine/render/ShapeSnapshot.h"
#include "fighters/PosAndRotate.h"

class Role;
class RoleControl;
namespace engine {
class Button;
class RectTransform;
class Text;
}  // namespace engine

/// Both bodies' pose records of one frame, as the coordinator left them after all updates.
struct ReplayPoseFrame {
    std::int64_t frame = 0;  ///< the engine's frame count
    double time = 0.0;       ///< game time, seconds
    /// Defender (0) and attacker (1): bone and pose, in the bodies' record order.
    std::array<std::vector<std::pair<engine::HumanoidBone, PosAndRotate>>, 2> bones;
};

/// The counter, seen again: records both bodies' pose records every frame (the last couple of seconds
/// only), and when a counter knocks the attacker down it keeps the last 1.5 s before the knock-down and
/// plays it back in a loop at quarter speed from a second camera, as a picture over the win screen,
/// until the play scene goes. It only reads the fight and the play screen: nothing of theirs waits for it.
/// The knock-down is the attacker's landing (its hips low after the counter), at the latest 1 s after
/// the counter. Lives on the play scene.
class CounterReplay : public engine::Component {
public:
    static constexpr double kWindowSeconds = 1.5;
    static constexpr double kSlowdown = 4.0;
    static constexpr double kKnockDownBy = 1.0;
    static constexpr float kLandedHips = 0.45f;

    engine::Ref<RoleControl> roleControl;
    /// The picture's frame on the win screen (shown while playing) and the clip button in it.
    engine::Ref<engine::RectTransform> view;
    engine::Ref<engine::Button> clipButton;
    engine::Ref<engine::Text> clipLabel;

    /// Where this replay's clip is: the clip button says it.
    enum class ClipState { None, Saving, Saved, Failed };

    /// Who saves clips (the app, which has the GL context and the encoder); nullptr: none can. The
    /// handler starts the clip and reports back through ShowClipState; it does not wait for the file.
    static std::function<void(CounterReplay&)>& ClipHandler();
    /// The clip button and F9: hands this replay to the clip handler (logged when there is none). Once
    /// only: presses while the clip is made, or after it is saved, are noted and dropped.
    void SaveClip();
    /// How the clip is getting on (`done` 0 to 1 while saving); the button's label follows.
    void ShowClipState(ClipState state, float done = 0.0f);
    ClipState GetClipState() const { return clipState_; }

    /// A figure's solid riding on one bone: its world matrix is the bone's recorded pose times `local`.
    struct DressedShape {
        int body = 0;  ///< 0 defender, 1 attacker
        engine::HumanoidBone bone = engine::HumanoidBone::Hips;
        glm::mat4 local{1.0f};
        engine::ShapeSnapshot shape;
    };

    /// The window is kept (after the knock-down) and plays.
    bool Playing() const { return playing_; }
    /// The kept 1.5 s, oldest first; empty before the knock-down.
    const std::vector<ReplayPoseFrame>& Window() const { return window_; }
    /// Seconds from the window's start to the counter's contact.
    double CounterOffset() const { return counterOffset_; }
    /// Game time of the knock-down (< 0: none yet).
    double KnockDownTime() const { return knockDown_; }
    /// Index into Window() of the frame shown now.
    size_t ShownIndex() const { return shown_; }
    /// The window frame shown `seconds` into the slowed playback (looping).
    size_t IndexAt(double seconds) const;
    /// Ends the playback (the picture hides).
    void Stop();

    /// What frame `index` of the window looks like: the figures posed as recorded, the stage as it stood.
    void ShapesAt(size_t index, std::vector<engine::ShapeSnapshot>& out) const;
    /// The second camera: from in front of the defender and to its left, a little above, at the fight.
    const engine::CameraView& Camera() const { return camera_; }

    /// After the fight's feedback (120): every update of the frame is done.
    int ExecutionOrder() const override { return 130; }
    void Start() override;
    void LateUpdate() override;

private:
    void Record();
    void KeepWindow();
    void Dress();
    static glm::mat4 PoseMatrix(const PosAndRotate& p);

    std::deque<ReplayPoseFrame> recent_;
    std::vector<ReplayPoseFrame> spare_;
    std::vector<ReplayPoseFrame> window_;
    std::vector<DressedShape> dressed_;
    std::vector<engine::ShapeSnapshot> stage_;
    engine::CameraView camera_;
    double counterTime_ = -1.0;
    double counterOffset_ = 0.0;
    double knockDown_ = -1.0;
    double playedFor_ = 0.0;
    size_t shown_ = 0;
    bool playing_ = false;
    bool stopped_ = false;
    ClipState clipState_ = ClipState::None;
    int shownPercent_ = -1;
};
