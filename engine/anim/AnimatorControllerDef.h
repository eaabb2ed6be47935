#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Clip.h"
#include "engine/anim/HumanoidBone.h"

namespace engine {

/// Kinds of animator parameter.
enum class AnimatorParameterType { Float, Int, Bool, Trigger };

/// A parameter the state machines read; games set it through the Animator.
struct AnimatorParameterDef {
    std::string name;  ///< unique within the controller
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0.0f;  ///< initial value of a Float
    int defaultInt = 0;         ///< initial value of an Int
    bool defaultBool = false;   ///< initial value of a Bool (triggers start unset)
};

/// How a condition tests its parameter.
enum class ConditionMode {
    If,        ///< Bool true / Trigger set
    IfNot,     ///< Bool false (not allowed on a Trigger)
    Greater,   ///< Int or Float > threshold
    Less,      ///< Int or Float < threshold
    Equals,    ///< Int == threshold
    NotEqual,  ///< Int != threshold
};

/// One condition of a transition; all conditions of a transition must hold.
struct AnimatorConditionDef {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;   ///< name of a controller parameter
    float threshold = 0.0f;  ///< compared value (Int parameters compare against its integer value)
};

/// Source name that makes a transition leave from any state of the layer.
inline constexpr std::string_view kAnyState = "AnyState";

/// A transition between two states of a layer. "Any state" transitions are tested before the current
/// state's own ones; within each group, definition order decides. A running cross-fade is not interrupted.
struct AnimatorTransitionDef {
    std::string from;                              ///< source state name, or kAnyState
    std::string to;                                ///< destination state name
    std::vector<AnimatorConditionDef> conditions;  ///< all must hold; triggers among them are consumed on firing
    bool hasExitTime = false;                      ///< also wait for the source's normalized time to reach exitTime
    float exitTime = 1.0f;                         ///< normalized time; < 1 is tested once per loop, >= 1 from then on
    float duration = 0.1f;                         ///< cross-fade length, seconds of animator time; 0 switches at once
    float offset = 0.0f;                           ///< normalized time at which the destination starts
    bool canTransitionToSelf = false;              ///< any-state only: may re-enter the current state
};

/// A state: one clip played at a speed, with exactly one tag.
struct AnimatorStateDef {
    std::string name;            ///< unique within the layer
    std::string tag;             ///< the state's tag (may be empty)
    std::string clip;            ///< name of a controller clip; empty plays the rest pose for 1 s
    float speed = 1.0f;          ///< playback speed of the state (times the animator's speed)
    std::string speedParameter;  ///< optional Float parameter multiplying speed
};

/// A layer: one state machine. Layers after the first override the result below them by weight and mask.
struct AnimatorLayerDef {
    std::string name;
    std::vector<AnimatorStateDef> states;  ///< at least one
    std::vector<AnimatorTransitionDef> transitions;
    std::string defaultState;        ///< empty: the first state
    float weight = 1.0f;             ///< 0..1; the first layer always counts fully
    std::vector<HumanoidBone> mask;  ///< bones this layer drives; empty: all
    bool ikPass = false;             ///< run the animator's IK pass callback for this layer
};

/// An animator controller as data: its clips, parameters and layers.
struct AnimatorControllerDef {
    std::string name;
    std::vector<std::shared_ptr<const Clip>> clips;  ///< distinct names; their order is the controller's clip order
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorLayerDef> layers;  ///< at least one
};

}  // namespace engine
