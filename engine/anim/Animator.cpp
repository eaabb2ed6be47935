/*
 * Runs a layered state machine defined by a controller and turns it into one skeleton pose.
 * Parameter setters, Play and CrossFade only store values; Update reads them. For each layer
 * StepLayer applies the waiting request, advances the times, ends a finished fade and looks for a
 * transition, firing behaviour callbacks on the way. Once all layers have stepped, SampleLayers
 * builds pose_ from the first layer upward, and the IK callback runs on the result. The
 * controller's definition is shared and constant; what this animator changes lives in layers_ and
 * parameters_, indexed in the controller's order.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "engine/anim/BlendJob.h"
#include "engine/anim/SamplingJob.h"

namespace engine {

namespace {

// True when a transition's exit time is due between two normalized times of its source state.
// Below 1 the point recurs every loop (k + exitTime); from 1 up it is due once reached and stays due,
// so a clamped, non-looping state cannot miss it when its conditions come true later.
bool ExitTimeDue(float exitTime, float prevNorm, float curNorm) {
    if (exitTime >= 1.0f) return curNorm >= exitTime;
    if (!(curNorm > prevNorm)) return false;
    // Compares the exit points passed so far. For exitTime 0.75, going from 0.7 to 0.8 gives 0 >
    // -1, due; from 0.8 to 1.6 gives 0 > 0, not due; from 1.7 to 1.8 gives 1 > 0, due again in the
    // next loop.
    return std::floor(curNorm - exitTime) > std::floor(prevNorm - exitTime);
}

}  // namespace

// Keeps a pointer, so the skeleton must outlive the animator. layerPose_ and fadePose_ are scratch
// buffers for SampleLayers.
Animator::Animator(const Skeleton& skeleton) : skeleton_(&skeleton) {
    pose_.SetToRest(skeleton);
    layerPose_ = pose_;
    fadePose_ = pose_;
}

void Animator::SetController(std::shared_ptr<const RuntimeAnimatorController> controller) {
    // StepLayer holds references into layers_ while callbacks run, and a restart would clear that
    // vector under it.
    assert(!updating_ && "SetController from inside Update");
    // When both controllers share one base, state and parameter indexes keep their meaning, so
    // playback goes on where it was and the new controller only supplies the clips.
    const bool sameMachines = controller && controller_ && &controller->Base() == &controller_->Base();
    controller_ = std::move(controller);
    if (!sameMachines) Restart();
}

// Drops all playback without firing Exit; the next Update enters the first states afresh. Weights
// given to SetLayerWeight are lost too.
void Animator::Restart() {
    layers_.clear();
    parameters_.clear();
    pose_.SetToRest(*skeleton_);
    if (!controller_) return;
    const AnimatorController& base = Base();
    // Values sit at the same index as their definitions; conditions and speed parameters use that
    // index directly.
    for (const AnimatorParameterDef& def : base.Parameters())
        parameters_.push_back({.f = def.defaultFloat, .i = def.defaultInt, .b = def.defaultBool});
    layers_.resize(static_cast<size_t>(base.LayerCount()));
    for (int i = 0; i < base.LayerCount(); ++i) {
        const AnimatorController::Layer& layer = base.GetLayer(i);
        LayerRun& run = layers_[static_cast<size_t>(i)];
        run.weight = std::clamp(layer.weight, 0.0f, 1.0f);
        // No mask means the whole body: boneWeights stays empty, and SampleLayers passes null for
        // it.
        if (layer.mask.empty()) continue;
        run.boneWeights.assign(static_cast<size_t>(skeleton_->BoneCount()), 0.0f);
        run.drivesHips = false;
        for (HumanoidBone bone : layer.mask) {
            const int index = skeleton_->FindBone(bone);
            if (index >= 0) run.boneWeights[static_cast<size_t>(index)] = 1.0f;
            if (bone == HumanoidBone::Hips) run.drivesHips = true;
        }
    }
    // The slots outlive a controller change, so their state names are looked up again in the new
    // machines.
    for (BehaviourSlot& slot : behaviours_) ResolveBehaviour(slot);
}

void Animator::AddBehaviourImpl(std::unique_ptr<StateBehaviour> behaviour, int layer, std::string state) {
    assert(behaviour);
    BehaviourSlot slot{.behaviour = std::move(behaviour), .layer = layer, .state = std::move(state)};
    ResolveBehaviour(slot);
    behaviours_.push_back(std::move(slot));
}

// stateIndex is -1 for every state of the layer and -2 for a name or layer that does not exist,
// which matches no state in Fire. Without a controller it is -1 for the time being, and Restart
// resolves it later.
void Animator::ResolveBehaviour(BehaviourSlot& slot) const {
    slot.stateIndex = -1;
    if (slot.state.empty() || !controller_) return;
    if (slot.layer < 0 || slot.layer >= Base().LayerCount()) {
        slot.stateIndex = -2;
        return;
    }
    const int index = Base().FindState(slot.layer, slot.state);
    slot.stateIndex = index >= 0 ? index : -2;
}

// --- parameters ---------------------------------------------------------------------------------------

Animator::ParameterValue* Animator::FindValue(std::string_view name, AnimatorParameterType type) {
    return const_cast<ParameterValue*>(std::as_const(*this).FindValue(name, type));
}

const Animator::ParameterValue* Animator::FindValue(std::string_view name, AnimatorParameterType type) const {
    if (!controller_) return nullptr;
    const int index = Base().FindParameter(name);
    // A parameter of another type counts as missing, so SetBool on a trigger returns false
    // although both use the `b` field.
    if (index < 0 || Base().Parameters()[static_cast<size_t>(index)].type != type) return nullptr;
    return &parameters_[static_cast<size_t>(index)];
}

bool Animator::SetFloat(std::string_view name, float value) {
    ParameterValue* p = FindValue(name, AnimatorParameterType::Float);
    if (p) p->f = value;
    return p != nullptr;
}

bool Animator::SetInteger(std::string_view name, int value) {
    ParameterValue* p = FindValue(name, AnimatorParameterType::Int);
    if (p) p->i = value;
    return p != nullptr;
}

bool Animator::SetBool(std::string_view name, bool value) {
    ParameterValue* p = FindValue(name, AnimatorParameterType::Bool);
    if (p) p->b = value;
    return p != nullptr;
}

bool Animator::SetTrigger(std::string_view name) {
    ParameterValue* p = FindValue(name, AnimatorParameterType::Trigger);
    // Stays set over any number of updates until a transition that tests it is taken or
    // ResetTrigger clears it.
    if (p) p->b = true;
    return p != nullptr;
}

bool Animator::ResetTrigger(std::string_view name) {
    ParameterValue* p = FindValue(name, AnimatorParameterType::Trigger);
    if (p) p->b = false;
    return p != nullptr;
}

float Animator::GetFloat(std::string_view name) const {
    const ParameterValue* p = FindValue(name, AnimatorParameterType::Float);
    return p ? p->f : 0.0f;
}

int Animator::GetInteger(std::string_view name) const {
    const ParameterValue* p = FindValue(name, AnimatorParameterType::Int);
    return p ? p->i : 0;
}

bool Animator::GetBool(std::string_view name) const {
    const ParameterValue* p = FindValue(name, AnimatorParameterType::Bool);
    return p && p->b;
}

bool Animator::GetTrigger(std::string_view name) const {
    const ParameterValue* p = FindValue(name, AnimatorParameterType::Trigger);
    return p && p->b;
}

// --- queries ------------------------------------------------------------------------------------------

float Animator::StateLength(int layer, int state) const {
    const int clip = Base().GetLayer(layer).states[static_cast<size_t>(state)].clip;
    // A state without a clip counts as one second long, so normalized time is still defined for
    // exit times.
    return clip >= 0 ? controller_->ClipAt(clip).length : 1.0f;
}

float Animator::StateSpeed(int layer, int state) const {
    const AnimatorController::State& s = Base().GetLayer(layer).states[static_cast<size_t>(state)];
    // Read at each step, so a changed parameter acts from the next one; a negative product plays
    // the state backwards.
    const float multiplier = s.speedParameter >= 0 ? parameters_[static_cast<size_t>(s.speedParameter)].f : 1.0f;
    return s.speed * multiplier;
}

AnimatorStateInfo Animator::MakeInfo(int layer, int state, float time) const {
    AnimatorStateInfo info;
    info.layer = layer;
    // With no fade running `next` is -1, and the caller gets an info with just the layer filled
    // in.
    if (!controller_ || state < 0) return info;
    const AnimatorController::State& s = Base().GetLayer(layer).states[static_cast<size_t>(state)];
    info.name = s.name;
    info.tag = s.tag;
    info.stateIndex = state;
    info.length = StateLength(layer, state);
    // Not wrapped for loops: 3 seconds into a 2 second clip is 1.5.
    info.normalizedTime = time / info.length;
    info.speed = s.speed;
    info.speedMultiplier = s.speedParameter >= 0 ? parameters_[static_cast<size_t>(s.speedParameter)].f : 1.0f;
    info.loop = s.clip >= 0 && controller_->ClipAt(s.clip).loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    const LayerRun& run = layers_[static_cast<size_t>(layer)];
    return MakeInfo(layer, run.current, run.currentTime);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    const LayerRun& run = layers_[static_cast<size_t>(layer)];
    return MakeInfo(layer, run.next, run.nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && layers_[static_cast<size_t>(layer)].next >= 0;
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (layer < 0 || layer >= LayerCount()) return false;
    const int index = Base().FindState(layer, state);
    if (index < 0) return false;
    LayerRun& run = layers_[static_cast<size_t>(layer)];
    // Stored only; the layer's next step applies it, and a later request before that replaces it.
    // A pendingFade below 0 marks a hard cut, 0 or more a cross-fade.
    run.pendingState = index;
    run.pendingNormalizedTime = normalizedTime;
    run.pendingFade = -1.0f;
    return true;
}

bool Animator::CrossFade(std::string_view state, float duration, int layer) {
    if (!Play(state, layer, 0.0f)) return false;
    // A negative duration becomes 0, since below 0 it would read as Play. With 0 the switch is
    // immediate, but Enter fires before Exit, the reverse of Play.
    layers_[static_cast<size_t>(layer)].pendingFade = std::max(duration, 0.0f);
    return true;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer >= 0 && layer < LayerCount()) layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < LayerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}

// --- the update ---------------------------------------------------------------------------------------

void Animator::Update(float deltaTime) {
    assert(!updating_ && "Animator::Update is not re-entrant");
    if (!controller_) return;
    updating_ = true;
    const float scaled = deltaTime * speed_;
    for (int i = 0; i < LayerCount(); ++i) StepLayer(i, scaled);
    SampleLayers();
    // IK needs pose_ with all layers blended, so it comes last.
    if (ikPass_)
        for (int i = 0; i < LayerCount(); ++i)
            if (Base().GetLayer(i).ikPass) ikPass_(*this, i);
    updating_ = false;
}

void Animator::Fire(Callback callback, int layer, int state, float time) {
    if (behaviours_.empty()) return;
    const AnimatorStateInfo info = MakeInfo(layer, state, time);
    // By index: a callback may add behaviours (they get calls from the next event on).
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        BehaviourSlot& slot = behaviours_[i];
        if (slot.layer != layer || (slot.stateIndex != -1 && slot.stateIndex != state)) continue;
        switch (callback) {
            case Callback::Enter:
                slot.behaviour->OnStateEnter(*this, info, layer);
                break;
            case Callback::Update:
                slot.behaviour->OnStateUpdate(*this, info, layer);
                break;
            case Callback::Exit:
                slot.behaviour->OnStateExit(*this, info, layer);
                break;
        }
    }
}

void Animator::StepLayer(int layer, float scaledDelta) {
    LayerRun& run = layers_[static_cast<size_t>(layer)];
    // These mark states that got Enter in this step; they get no Update callback until the next
    // one.
    bool enteredCurrent = false;
    bool enteredNext = false;
    if (!run.started) {
        // The first update enters the default state, or a state played before it (no default enter/exit then).
        run.started = true;
        // A waiting CrossFade does not count as played: the default state is entered first, and
        // the fade then starts from it.
        const bool played = run.pendingState >= 0 && run.pendingFade < 0.0f;
        run.current = played ? run.pendingState : Base().GetLayer(layer).defaultState;
        run.currentTime = played ? run.pendingNormalizedTime * StateLength(layer, run.current) : 0.0f;
        // Cleared before Enter fires, so a Play from that callback is kept and applied just below.
        if (played) run.pendingState = -1;
        Fire(Callback::Enter, layer, run.current, run.currentTime);
        enteredCurrent = true;
    }
    if (run.pendingState >= 0) ApplyPending(layer, enteredCurrent, enteredNext);

    // Advance the playing states and the cross-fade.
    float prevNorm = run.currentTime / StateLength(layer, run.current);
    run.currentTime += scaledDelta * StateSpeed(layer, run.current);
    if (run.next >= 0) {
        const float prevNextNorm = run.nextTime / StateLength(layer, run.next);
        run.nextTime += scaledDelta * StateSpeed(layer, run.next);
        // The absolute value lets a fade progress also when the animator runs backwards.
        run.fadeTime += std::abs(scaledDelta);
        if (run.fadeTime >= run.fadeDuration) {
            FinishFade(layer);
            // The former next state is now the current one, so its earlier time and its entered
            // flag take over; otherwise the exit-time test would compare times of two states.
            prevNorm = prevNextNorm;
            enteredCurrent = enteredNext;
            enteredNext = false;
        }
    }

    // A new transition may start only when no cross-fade runs (cross-fades are not interrupted).
    if (run.next < 0) {
        const float curNorm = run.currentTime / StateLength(layer, run.current);
        if (const AnimatorController::Transition* t = FindReadyTransition(layer, prevNorm, curNorm)) {
            // Reset before the fade starts, so a trigger that an Enter callback sets again is not
            // lost.
            ConsumeTriggers(*t);
            StartFade(layer, t->to, t->duration, t->offset, enteredCurrent, enteredNext);
        }
    }

    if (!enteredCurrent) Fire(Callback::Update, layer, run.current, run.currentTime);
    if (run.next >= 0 && !enteredNext) Fire(Callback::Update, layer, run.next, run.nextTime);
}

void Animator::ApplyPending(int layer, bool& enteredCurrent, bool& enteredNext) {
    LayerRun& run = layers_[static_cast<size_t>(layer)];
    const int target = run.pendingState;
    const float fade = run.pendingFade;
    run.pendingState = -1;
    if (fade < 0.0f) {
        // Play: leave whatever plays, then enter the target at the requested time.
        if (run.next >= 0) Fire(Callback::Exit, layer, run.next, run.nextTime);
        Fire(Callback::Exit, layer, run.current, run.currentTime);
        run.next = -1;
        run.current = target;
        run.currentTime = run.pendingNormalizedTime * StateLength(layer, target);
        Fire(Callback::Enter, layer, run.current, run.currentTime);
        enteredCurrent = true;
        enteredNext = false;
        return;
    }
    if (run.next >= 0) {
        // Fades do not stack: the running one is completed at once, and the new one starts from
        // its target.
        FinishFade(layer);
        enteredCurrent = enteredNext;
        enteredNext = false;
    }
    StartFade(layer, target, fade, 0.0f, enteredCurrent, enteredNext);
}

void Animator::StartFade(int layer, int to, float duration, float offset, bool& enteredCurrent, bool& enteredNext) {
    LayerRun& run = layers_[static_cast<size_t>(layer)];
    run.next = to;
    // The offset is normalized: 0.5 into a state of 2 seconds starts it at 1 second.
    run.nextTime = offset * StateLength(layer, to);
    run.fadeTime = 0.0f;
    run.fadeDuration = duration;
    // The target enters when the fade starts, and the old state exits when it ends, so both are
    // live in between.
    Fire(Callback::Enter, layer, run.next, run.nextTime);
    enteredNext = true;
    if (duration <= 0.0f) {
        FinishFade(layer);
        enteredCurrent = true;
        enteredNext = false;
    }
}

void Animator::FinishFade(int layer) {
    LayerRun& run = layers_[static_cast<size_t>(layer)];
    const int old = run.current;
    const float oldTime = run.currentTime;
    // The switch comes before Exit fires, so a callback that queries the layer sees the new state,
    // while its info describes the old one.
    run.current = run.next;
    run.currentTime = run.nextTime;
    run.next = -1;
    run.fadeTime = run.fadeDuration = 0.0f;
    Fire(Callback::Exit, layer, old, oldTime);
}

// Any-state transitions come before the state's own, and within each list the first ready one
// wins.
const AnimatorController::Transition* Animator::FindReadyTransition(int layer, float prevNorm, float curNorm) const {
    const AnimatorController::Layer& l = Base().GetLayer(layer);
    const int current = layers_[static_cast<size_t>(layer)].current;
    auto ready = [&](const AnimatorController::Transition& t) {
        if (t.hasExitTime && !ExitTimeDue(t.exitTime, prevNorm, curNorm)) return false;
        return ConditionsHold(t);
    };
    for (int index : l.anyStateTransitions) {
        const AnimatorController::Transition& t = l.transitions[static_cast<size_t>(index)];
        // Otherwise an any-state transition whose conditions stay true would restart its own state
        // again and again.
        if (t.to == current && !t.canTransitionToSelf) continue;
        if (ready(t)) return &t;
    }
    for (int index : l.states[static_cast<size_t>(current)].transitions) {
        const AnimatorController::Transition& t = l.transitions[static_cast<size_t>(index)];
        if (ready(t)) return &t;
    }
    return nullptr;
}

bool Animator::ConditionsHold(const AnimatorController::Transition& transition) const {
    const auto& defs = Base().Parameters();
    // All conditions must hold; with none the result is true, so the exit time alone decides, or
    // without one the transition is taken at once.
    for (const AnimatorController::Condition& c : transition.conditions) {
        const ParameterValue& v = parameters_[static_cast<size_t>(c.parameter)];
        const bool isInt = defs[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Int;
        const float number = isInt ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::If:
                holds = v.b;
                break;
            case ConditionMode::IfNot:
                holds = !v.b;
                break;
            case ConditionMode::Greater:
                holds = number > c.threshold;
                break;
            case ConditionMode::Less:
                holds = number < c.threshold;
                break;
            case ConditionMode::Equals:
                // Compares the integer field with the rounded threshold, so 2.6 matches 3.
                holds = v.i == static_cast<int>(std::lround(c.threshold));
                break;
            case ConditionMode::NotEqual:
                holds = v.i != static_cast<int>(std::lround(c.threshold));
                break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::ConsumeTriggers(const AnimatorController::Transition& transition) {
    const auto& defs = Base().Parameters();
    // Only triggers this transition tests are reset; others stay set for transitions still to
    // come.
    for (const AnimatorController::Condition& c : transition.conditions)
        if (defs[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            parameters_[static_cast<size_t>(c.parameter)].b = false;
}

// --- sampling -----------------------------------------------------------------------------------------

bool Animator::SampleState(int layer, int state, float time, SkeletonPose& output) const {
    const int clip = Base().GetLayer(layer).states[static_cast<size_t>(state)].clip;
    // `output` is left untouched, so the pose the caller put there stands.
    if (clip < 0) return false;
    const SamplingJob job{.clip = &controller_->ClipAt(clip), .skeleton = skeleton_, .time = time, .output = &output};
    return job.Run();
}

void Animator::SampleLayers() {
    for (int i = 0; i < LayerCount(); ++i) {
        const LayerRun& run = layers_[static_cast<size_t>(i)];
        // A state without a clip holds the pose below it: the rest pose on the first layer.
        if (i == 0)
            layerPose_.SetToRest(*skeleton_);
        else
            layerPose_ = pose_;
        SampleState(i, run.current, run.currentTime, layerPose_);
        if (run.next >= 0) {
            if (i == 0)
                fadePose_.SetToRest(*skeleton_);
            else
                fadePose_ = pose_;
            SampleState(i, run.next, run.nextTime, fadePose_);
            // The share of the next state grows towards 1: 0.1 seconds into a 0.4 second fade
            // gives 0.25.
            const float w = run.fadeDuration > 0.0f ? run.fadeTime / run.fadeDuration : 1.0f;
            BlendJob{.a = &layerPose_, .b = &fadePose_, .weight = w, .output = &layerPose_}.Run();
        }
        if (i == 0) {
            // The first layer becomes the base as it is, without weight or mask; the swap avoids a
            // copy, and layerPose_ is refilled before its next use.
            std::swap(pose_, layerPose_);
            continue;
        }
        // Blends in place onto the result of the layers below, so a later layer covers earlier
        // ones according to its weight and bones.
        BlendJob{.a = &pose_,
                 .b = &layerPose_,
                 .weight = run.weight,
                 .boneWeights = run.boneWeights.empty() ? nullptr : &run.boneWeights,
                 .blendHips = run.drivesHips,
                 .output = &pose_}
            .Run();
    }
}

}  // namespace engine
