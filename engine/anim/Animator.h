#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/RuntimeAnimatorController.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonPose.h"
#include "engine/anim/StateBehaviour.h"

namespace engine {

/// Plays an animator controller on one skeleton: runs each layer's state machine, fires state behaviours,
/// samples and cross-fades clips, blends layers, then calls the IK pass. Output: a local pose.
///
/// One Update, per layer in order: a pending Play/CrossFade is applied (the default state is entered on the
/// first update); time advances by deltaTime x animator speed x state speed; a finished cross-fade ends
/// (the old state's exit fires); when no cross-fade runs, the first ready transition (any-state ones first)
/// starts, consuming the triggers it tests, and the new state's enter fires (a zero-length one also ends at
/// once); running states that were not entered this update get their update call. Then every layer is
/// sampled and blended, and the IK pass callback runs once for each layer that enables it.
///
/// Root motion is not applied: the game moves the model root itself; clips only move the hips locally.
/// Non-copyable; the skeleton must outlive the Animator.
class Animator {
public:
    /// Called after sampling, once per IK-enabled layer, to set IK goals for the frame.
    using IKPassCallback = std::function<void(Animator& animator, int layer)>;

    /// An animator for `skeleton` (not owned), with no controller: its pose is the rest pose.
    explicit Animator(const Skeleton& skeleton);
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    /// Sets what to play. A controller over the same state machines as the current one (e.g. an override of
    /// it) keeps states, times and parameters; any other restarts from the default states and parameter
    /// defaults on the next Update. Null stops the animator. Must not be called from inside Update.
    void SetController(std::shared_ptr<const RuntimeAnimatorController> controller);
    /// The controller being played, null when none.
    const std::shared_ptr<const RuntimeAnimatorController>& GetController() const { return controller_; }

    /// Animator-wide playback speed: scales every layer's time and cross-fades; 0 freezes, negative plays back.
    void SetSpeed(float speed) { speed_ = speed; }
    /// The playback speed (1 initially).
    float GetSpeed() const { return speed_; }

    /// Parameter setters: false (nothing changed) when there is no parameter of that name and type.
    bool SetFloat(std::string_view name, float value);
    bool SetInteger(std::string_view name, int value);
    bool SetBool(std::string_view name, bool value);
    /// Sets a trigger; it stays set until a transition that tests it fires, or ResetTrigger.
    bool SetTrigger(std::string_view name);
    bool ResetTrigger(std::string_view name);
    /// Parameter getters: 0 / false for an unknown name or type.
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    /// True while the trigger is set.
    bool GetTrigger(std::string_view name) const;

    /// Advances by `deltaTime` seconds of game time (see the class comment for the order of work).
    void Update(float deltaTime);

    /// The current state of `layer` (the source state during a cross-fade); stateIndex -1 before the first
    /// Update or for a bad layer.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    /// The destination state of a running cross-fade; stateIndex -1 when none.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    /// True while `layer` cross-fades.
    bool IsInTransition(int layer) const;
    /// Requests a jump to a state at the next Update (exits fire for the states left, then the enter).
    /// False when there is no such state or layer.
    bool Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    /// Requests a cross-fade of `duration` seconds to a state at the next Update; a running cross-fade ends
    /// first. False when there is no such state or layer.
    bool CrossFade(std::string_view state, float duration, int layer = 0);

    /// Number of layers of the controller (0 without one).
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    /// Sets a layer's weight (clamped to [0, 1]; the first layer always counts fully).
    void SetLayerWeight(int layer, float weight);
    /// A layer's weight, 0 for a bad layer.
    float GetLayerWeight(int layer) const;

    /// Adds a behaviour for `layer`, on the state named `state` or on every state of the layer when empty.
    /// The Animator owns it; returns it (not owning) for wiring.
    template <class T>
    T* AddBehaviour(std::unique_ptr<T> behaviour, int layer = 0, std::string state = {}) {
        T* raw = behaviour.get();
        AddBehaviourImpl(std::move(behaviour), layer, std::move(state));
        return raw;
    }
    /// The first behaviour of type T, null when none.
    template <class T>
    T* GetBehaviour() const {
        for (const BehaviourSlot& slot : behaviours_)
            if (auto* found = dynamic_cast<T*>(slot.behaviour.get())) return found;
        return nullptr;
    }

    /// Sets (or clears, with an empty function) the IK pass callback.
    void SetIKPass(IKPassCallback callback) { ikPass_ = std::move(callback); }

    /// The local pose written by the last Update (the rest pose before any).
    const SkeletonPose& GetPose() const { return pose_; }
    /// Mutable pose, for passes that edit the animated pose after Update (IK, stance); rewritten every Update.
    SkeletonPose& GetMutablePose() { return pose_; }
    /// The skeleton played on.
    const Skeleton& GetSkeleton() const { return *skeleton_; }
    /// Skeleton bone index of a humanoid bone, -1 when the skeleton has none.
    int GetBoneIndex(HumanoidBone bone) const { return skeleton_->FindBone(bone); }

private:
    struct ParameterValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct LayerRun {
        bool started = false;
        int current = -1;
        float currentTime = 0.0f;  // seconds of clip time played
        int next = -1;
        float nextTime = 0.0f;
        float fadeTime = 0.0f;
        float fadeDuration = 0.0f;
        float weight = 1.0f;
        int pendingState = -1;
        float pendingNormalizedTime = 0.0f;
        float pendingFade = -1.0f;       // < 0: Play, else CrossFade duration
        std::vector<float> boneWeights;  // empty: the layer drives every bone
        bool drivesHips = true;
    };
    struct BehaviourSlot {
        std::unique_ptr<StateBehaviour> behaviour;
        int layer = 0;
        std::string state;
        int stateIndex = -1;  // -1: every state; -2: no state of that name
    };
    enum class Callback { Enter, Update, Exit };

    void AddBehaviourImpl(std::unique_ptr<StateBehaviour> behaviour, int layer, std::string state);
    void ResolveBehaviour(BehaviourSlot& slot) const;
    void Restart();
    void StepLayer(int layer, float scaledDelta);
    void ApplyPending(int layer, bool& enteredCurrent, bool& enteredNext);
    void StartFade(int layer, int to, float duration, float offset, bool& enteredCurrent, bool& enteredNext);
    void FinishFade(int layer);
    const AnimatorController::Transition* FindReadyTransition(int layer, float prevNorm, float curNorm) const;
    bool ConditionsHold(const AnimatorController::Transition& transition) const;
    void ConsumeTriggers(const AnimatorController::Transition& transition);
    void Fire(Callback callback, int layer, int state, float time);
    void SampleLayers();
    bool SampleState(int layer, int state, float time, SkeletonPose& output) const;

    float StateLength(int layer, int state) const;
    float StateSpeed(int layer, int state) const;
    AnimatorStateInfo MakeInfo(int layer, int state, float time) const;
    const AnimatorController& Base() const { return controller_->Base(); }
    ParameterValue* FindValue(std::string_view name, AnimatorParameterType type);
    const ParameterValue* FindValue(std::string_view name, AnimatorParameterType type) const;

    const Skeleton* skeleton_;
    std::shared_ptr<const RuntimeAnimatorController> controller_;
    float speed_ = 1.0f;
    std::vector<ParameterValue> parameters_;
    std::vector<LayerRun> layers_;
    std::vector<BehaviourSlot> behaviours_;
    IKPassCallback ikPass_;
    bool updating_ = false;
    SkeletonPose pose_;
    SkeletonPose layerPose_;  // scratch buffers, kept to avoid per-frame allocation
    SkeletonPose fadePose_;
};

}  // namespace engine
