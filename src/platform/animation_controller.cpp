/*
 * Names the parameter types and condition modes as text and looks up a controller's states, clips
 * and parameters by name. The three lookups run through one linear search and leave the controller
 * unchanged.
 */
#include "platform/animation_controller.h"

const char* ToString(ParameterType t) {
    switch (t) {
        case ParameterType::Trigger: return "trigger";
        case ParameterType::Bool: return "bool";
        case ParameterType::Int: return "int";
        case ParameterType::Float: return "float";
    }
    return nullptr;
}

const char* ToString(ConditionMode m) {
    switch (m) {
        case ConditionMode::If: return "if";
        case ConditionMode::IfNot: return "ifNot";
        case ConditionMode::Equals: return "equals";
        case ConditionMode::NotEqual: return "notEquals";
        case ConditionMode::Greater: return "greater";
        case ConditionMode::Less: return "less";
    }
    return nullptr;
}

namespace {
// The first match wins when names repeat, and null means no match. The pointer goes into the list
// itself, so it is valid only while that list is neither changed nor destroyed.
template <class T>
const T* FindNamed(const std::vector<T>& list, const std::string& name) {
    for (const T& item : list)
        if (item.name == name) return &item;
    return nullptr;
}
}  // namespace

const AnimatorState* AnimatorController::FindState(const std::string& stateName) const { return FindNamed(states, stateName); }
const AnimationClip* AnimatorController::FindClip(const std::string& clipName) const { return FindNamed(clips, clipName); }
const AnimatorParameter* AnimatorController::FindParameter(const std::string& parameterName) const {
    return FindNamed(parameters, parameterName);
}
