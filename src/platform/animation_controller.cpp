/*
 * Looks up a controller's parts by name with one shared linear search. The first of several equal
 * names wins, and the pointer returned aims into the controller's own list, so it must not outlive
 * that.
 */
#include "platform/animation_controller.h"

namespace {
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
