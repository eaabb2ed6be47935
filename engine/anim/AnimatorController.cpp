/*
 * Compiles a controller definition into an immutable controller whose layers, states, transitions
 * and conditions refer to each other by index instead of by name. The work runs in dependency
 * order: clips and parameters are stored first, then each layer's states are built against them,
 * then its default state and transitions are resolved against those states. The first problem
 * found abandons the half-built controller and returns null. The lookups below serve both this
 * build and later callers, and answer -1 for an unknown name.
 */
#include "engine/anim/AnimatorController.h"

#include <cassert>
#include <unordered_set>

namespace engine {

namespace {

// Callers may pass a null `error` when they don't need the reason; a successful build never writes
// to it.
std::shared_ptr<const AnimatorController> Reject(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return nullptr;
}

// A trigger can only be tested for being set, so IfNot is refused for it, and Equals and NotEqual
// accept Int but not Float.
bool ModeFits(ConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case ConditionMode::If:
            return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case ConditionMode::IfNot:
            return type == AnimatorParameterType::Bool;
        case ConditionMode::Greater:
        case ConditionMode::Less:
            return type == AnimatorParameterType::Int || type == AnimatorParameterType::Float;
        case ConditionMode::Equals:
        case ConditionMode::NotEqual:
            return type == AnimatorParameterType::Int;
    }
    // Reached only when `mode` holds a value outside the enumerators above; such a condition is
    // rejected.
    return false;
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Create(AnimatorControllerDef def, std::string* error) {
    // make_shared cannot reach the private constructor.
    std::shared_ptr<AnimatorController> c(new AnimatorController());
    c->name_ = std::move(def.name);
    c->parameters_ = std::move(def.parameters);

    std::unordered_set<std::string> names;  // copies: state names are moved out below
    for (const auto& clip : def.clips) {
        // The null test must come first: the checks below and FindClip dereference every stored
        // clip.
        if (!clip) return Reject(error, "null clip");
        if (!clip->Validate()) return Reject(error, "invalid clip '" + clip->name + "'");
        if (!names.insert(clip->name).second) return Reject(error, "duplicate clip name '" + clip->name + "'");
    }
    c->clips_ = std::move(def.clips);
    // The set is reused, so a clip and a parameter may share a name; only duplicates within one
    // kind are refused.
    names.clear();
    for (const auto& p : c->parameters_)
        if (p.name.empty() || !names.insert(p.name).second)
            return Reject(error, "empty or duplicate parameter '" + p.name + "'");

    if (def.layers.empty()) return Reject(error, "controller has no layers");
    for (AnimatorLayerDef& layerDef : def.layers) {
        Layer layer;
        layer.name = std::move(layerDef.name);
        layer.weight = layerDef.weight;
        layer.mask = std::move(layerDef.mask);
        layer.ikPass = layerDef.ikPass;
        if (layerDef.states.empty()) return Reject(error, "layer '" + layer.name + "' has no states");
        // State names need to be unique only within their own layer.
        names.clear();
        for (AnimatorStateDef& s : layerDef.states) {
            // Reserving kAnyState keeps a transition's `from` unambiguous, and also means it can
            // never resolve as a destination.
            if (s.name == kAnyState || !names.insert(s.name).second)
                return Reject(error, "bad or duplicate state name '" + s.name + "'");
            State state{.name = std::move(s.name), .tag = std::move(s.tag), .speed = s.speed};
            if (!s.clip.empty()) {
                state.clip = c->FindClip(s.clip);
                if (state.clip < 0)
                    return Reject(error, "state '" + state.name + "' plays unknown clip '" + s.clip + "'");
            }
            if (!s.speedParameter.empty()) {
                state.speedParameter = c->FindParameter(s.speedParameter);
                if (state.speedParameter < 0 ||
                    c->parameters_[static_cast<size_t>(state.speedParameter)].type != AnimatorParameterType::Float)
                    return Reject(error, "state '" + state.name + "' needs a Float speed parameter");
            }
            layer.states.push_back(std::move(state));
        }
        // The layer is stored before its names are resolved because FindState looks it up through
        // layers_. `built` stays valid since nothing more is added to layers_ until the next
        // iteration.
        c->layers_.push_back(std::move(layer));
        Layer& built = c->layers_.back();
        const int layerIndex = c->LayerCount() - 1;

        built.defaultState = layerDef.defaultState.empty() ? 0 : c->FindState(layerIndex, layerDef.defaultState);
        if (built.defaultState < 0) return Reject(error, "unknown default state '" + layerDef.defaultState + "'");

        for (AnimatorTransitionDef& t : layerDef.transitions) {
            Transition tr{.hasExitTime = t.hasExitTime,
                          .exitTime = t.exitTime,
                          .duration = t.duration,
                          .offset = t.offset,
                          .canTransitionToSelf = t.canTransitionToSelf};
            tr.from = t.from == kAnyState ? -1 : c->FindState(layerIndex, t.from);
            tr.to = c->FindState(layerIndex, t.to);
            // A `from` of -1 means either any state or a failed lookup, so the definition's text
            // tells the two apart.
            if ((tr.from < 0 && t.from != kAnyState) || tr.to < 0)
                return Reject(error, "transition '" + t.from + "' -> '" + t.to + "' names an unknown state");
            // Written as a negated comparison so that NaN is rejected too.
            if (!(tr.duration >= 0.0f)) return Reject(error, "negative cross-fade duration");
            for (const AnimatorConditionDef& cd : t.conditions) {
                const int p = c->FindParameter(cd.parameter);
                if (p < 0 || !ModeFits(cd.mode, c->parameters_[static_cast<size_t>(p)].type))
                    return Reject(error, "condition on '" + cd.parameter + "' has an unknown parameter or unfit mode");
                tr.conditions.push_back({.mode = cd.mode, .parameter = p, .threshold = cd.threshold});
            }
            // Transitions A->B, any->C, A->C get indices 0, 1, 2: state A lists {0, 2} and the
            // any-state list holds {1}, each keeping definition order.
            const int index = static_cast<int>(built.transitions.size());
            if (tr.from < 0)
                built.anyStateTransitions.push_back(index);
            else
                built.states[static_cast<size_t>(tr.from)].transitions.push_back(index);
            built.transitions.push_back(std::move(tr));
        }
    }
    return c;
}

const AnimatorController::Layer& AnimatorController::GetLayer(int index) const {
    assert(index >= 0 && index < LayerCount());
    return layers_[static_cast<size_t>(index)];
}

// `layer` must be valid, as GetLayer asserts on it; only an unknown name yields -1.
int AnimatorController::FindState(int layer, std::string_view name) const {
    const auto& states = GetLayer(layer).states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindClip(std::string_view name) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i]->name == name) return static_cast<int>(i);
    return -1;
}

// A state without a clip has slot -1, so callers must test for that first. The reference points
// into a clip the controller shares ownership of.
const Clip& AnimatorController::ClipAt(int slot) const {
    assert(slot >= 0 && slot < ClipCount());
    return *clips_[static_cast<size_t>(slot)];
}

}  // namespace engine
