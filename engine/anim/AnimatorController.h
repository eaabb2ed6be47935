#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorControllerDef.h"
#include "engine/anim/RuntimeAnimatorController.h"

namespace engine {

/// A validated, immutable animator controller: names resolved to indices once, so the Animator's per-frame
/// work compares numbers. Shared by every Animator that plays it.
class AnimatorController final : public RuntimeAnimatorController {
public:
    /// A condition with its parameter resolved.
    struct Condition {
        ConditionMode mode = ConditionMode::If;
        int parameter = -1;
        float threshold = 0.0f;
    };
    /// A transition with its states resolved; `from` is -1 for any state.
    struct Transition {
        int from = -1;
        int to = -1;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1.0f;
        float duration = 0.0f;
        float offset = 0.0f;
        bool canTransitionToSelf = false;
    };
    /// A state with its clip slot (-1 for none) and speed parameter (-1 for none) resolved.
    struct State {
        std::string name;
        std::string tag;
        int clip = -1;
        float speed = 1.0f;
        int speedParameter = -1;
        std::vector<int> transitions;  ///< indices into Layer::transitions leaving this state, in order
    };
    /// A layer with resolved states and transitions.
    struct Layer {
        std::string name;
        std::vector<State> states;
        std::vector<Transition> transitions;   ///< all of the layer's transitions, definition order
        std::vector<int> anyStateTransitions;  ///< indices of the any-state ones, in order
        int defaultState = 0;
        float weight = 1.0f;
        std::vector<HumanoidBone> mask;
        bool ikPass = false;
    };

    /// Validates and compiles a definition; null (and a reason in *error) when it is not valid: no layers, a
    /// layer without states, duplicate names, unknown states, clips or parameters, a condition mode that does
    /// not fit its parameter's type, or an invalid clip.
    [[nodiscard]] static std::shared_ptr<const AnimatorController> Create(AnimatorControllerDef def,
                                                                          std::string* error = nullptr);

    /// The controller's name.
    const std::string& Name() const { return name_; }
    /// Number of layers (at least one).
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    /// Layer `index` (asserts on a bad index).
    const Layer& GetLayer(int index) const;
    /// Index of the state named `name` in `layer`, -1 when none.
    int FindState(int layer, std::string_view name) const;
    /// The parameters, definition order.
    const std::vector<AnimatorParameterDef>& Parameters() const { return parameters_; }
    /// Index of the parameter named `name`, -1 when none.
    int FindParameter(std::string_view name) const;
    /// Slot of the clip named `name`, -1 when none.
    int FindClip(std::string_view name) const;
    /// Number of clip slots.
    int ClipCount() const { return static_cast<int>(clips_.size()); }

    const AnimatorController& Base() const override { return *this; }
    const Clip& ClipAt(int slot) const override;
    std::vector<std::shared_ptr<const Clip>> GetClips() const override { return clips_; }

private:
    AnimatorController() = default;

    std::string name_;
    std::vector<std::shared_ptr<const Clip>> clips_;
    std::vector<AnimatorParameterDef> parameters_;
    std::vector<Layer> layers_;
};

}  // namespace engine
