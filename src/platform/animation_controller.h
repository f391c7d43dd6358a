#pragma once
// What an animator plays: parameters, states (each with a clip), transitions between states and a
// default state. Plain data; an Animator binds it to its objects and keeps its own parameter values.
// The content layer reads these from assets/controllers/*.json (see content/controller_loader.h).
#include <optional>
#include <string>
#include <vector>

#include "platform/animation_clip.h"
#include "platform/enum_names.h"

enum class ParameterType { Trigger, Bool, Int, Float };
TIFFIN_ENUM_TEXTS(ParameterType, (Trigger, "trigger"), (Bool, "bool"), (Int, "int"), (Float, "float"))

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Trigger;
    float defaultValue = 0.0f;  // bools: 0 or 1; ints: a whole number; triggers start unset
};

enum class ConditionMode {
    If,  // trigger set, or bool true
    IfNot,  // bool false
    Equals,  // int ==
    NotEqual,  // int !=
    Greater,  // int or float >
    Less,  // int or float <
};
TIFFIN_ENUM_TEXTS(ConditionMode, (If, "if"), (IfNot, "ifNot"), (Equals, "equals"), (NotEqual, "notEquals"), (Greater, "greater"),
                  (Less, "less"))

struct TransitionCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    std::string from;  // kAnyState: taken from whichever state is current (but never into itself)
    std::string to;
    std::vector<TransitionCondition> conditions;  // all must hold
    std::optional<float> exitTime;  // normalized time the state must have reached
};

struct AnimatorState {
    std::string name;
    std::string clip;
};

struct AnimatorController {
    static constexpr const char* kAnyState = "*";

    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // checked any-state ones first, then in this order
    std::string defaultState;

    const AnimatorState* FindState(const std::string& stateName) const;
    const AnimationClip* FindClip(const std::string& clipName) const;
    const AnimatorParameter* FindParameter(const std::string& parameterName) const;
};
