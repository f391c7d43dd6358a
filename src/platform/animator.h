#pragma once
// Plays an animation controller on its object: keeps the controller's parameter values, the current
// state and its time, poses the objects the state's clip animates and calls the clip's events.
//
//   Animator& a = box.AddComponent<Animator>("lunch_box_lid");
//   a.SetTrigger("OPEN");            // Closed -> Opening on the next frame
//   a.Play("Opened");                // straight there, from time 0
//
// The animator advances once per frame, in OnFrame, by the frame time × speed:
//   1. at most one transition is taken: any-state transitions first (never into the current state),
//      then the current state's, in file order; the first whose exit time is reached and whose
//      conditions all hold wins, and the triggers it tested are reset (unconsumed triggers stay set);
//   2. the state's time moves on and its clip poses its tracks' objects;
//   3. the clip's events whose times were passed are called, in time order, each once per pass:
//      a state that has just been entered passes time 0, a looping clip passes its events again on
//      every loop, and a long frame that spans several events or loops calls each of them.
// A state entered by Play or by a transition starts at time 0; its pose and its time-0 events
// follow in its first advance (the same frame for a transition, the next frame for Play). A state
// left before it ever advanced still calls its time-0 events.
// A clip event calls the operation of that name (Component::InvokeOperation) on every enabled
// component of the animator's own object that has it, in component order. A disabled animator, or
// one on an inactive object, neither advances nor calls events; it keeps its state and parameters.
// Switching states is instant (no cross-fade): a new clip's tracks take over, and properties that
// only the old clip animated keep their last values.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/animation_controller.h"
#include "platform/component.h"
#include "platform/ref.h"

class Animator : public Component {
    TIFFIN_COMPONENT(Animator)

    Animator() = default;
    explicit Animator(std::string controllerName) : controller(std::move(controllerName)) {}

    std::string controller;  // name of the controller asset, "lunch_box_lid"
    float speed = 1.0f;  // playback rate; 0 pauses, below 0 counts as 0

    // Installed by the content layer: turns a controller name into its parsed, validated controller
    // (nullptr when it cannot be had; the loader reports why).
    using Loader = std::function<std::shared_ptr<const AnimatorController>(const std::string& name)>;
    static void SetControllerLoader(Loader loader) { LoaderSlot() = std::move(loader); }

    // Plays a controller made in code instead of the named asset; resets parameters and state.
    void SetController(std::shared_ptr<const AnimatorController> c);
    // The controller being played (loaded on demand); nullptr when there is none.
    const AnimatorController* runtimeController() const;

    // Parameters. A name the controller does not have, or of another type, is reported once and
    // changes nothing. GetBool also reads whether a trigger is set.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    bool GetBool(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;

    // Switches to the state at once, from time 0 (also when it is already the current state).
    // False, with a warning, when the controller has no such state.
    bool Play(const std::string& stateName);
    bool HasState(const std::string& stateName) const;

    // "" while there is no controller.
    const std::string& currentStateName() const;
    bool IsInState(const std::string& stateName) const { return currentStateName() == stateName; }
    // Time in the current state over its clip's duration: 0.5 is half-way, 2.25 a quarter into
    // the third loop; a finished clip that does not loop keeps counting past 1.
    float normalizedTime() const;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    struct Condition {
        int parameter;
        ConditionMode mode;
        float threshold;
    };
    struct Transition {
        int from;  // -1: any state
        int to;
        std::vector<Condition> conditions;
        std::optional<float> exitTime;
    };
    struct Value {
        bool b = false;  // bools and triggers
        int i = 0;
        float f = 0.0f;
    };
    // The controller tied to this animator's objects, with names turned into indices.
    // What a track gave at `time`. A state at rest (a clip played out, a pose held) asks for the
    // same time frame after frame, and a track always gives the same value at the same time.
    struct TrackSample {
        bool valid = false;
        float time = 0.0f;
        glm::vec3 vector{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool active = true;
    };
    struct Binding {
        std::shared_ptr<const AnimatorController> controller;
        std::vector<int> stateClip;  // per state, -1 without a clip
        std::vector<Transition> transitions;  // any-state ones first
        std::vector<std::vector<Ref<GameObject>>> targets;  // per clip, per track; found on use
        std::vector<std::vector<bool>> reportedMissing;
        std::vector<std::vector<TrackSample>> samples;  // per clip, per track: the last value taken
    };

    static Loader& LoaderSlot() {
        static Loader loader;
        return loader;
    }

    bool EnsureBound() const;
    void Bind(std::shared_ptr<const AnimatorController> c) const;
    void Enter(int state) const;
    const AnimationClip* CurrentClip() const;
    int FindParameter(const std::string& name, ParameterType type, bool triggerReadsAsBool = false) const;
    bool Holds(const Transition& t) const;

    void Step(double dt);
    bool TakeTransition();
    bool ApplyPose(uint64_t serial);
    const TrackSample& Sample(size_t clip, size_t track, const AnimationTrack& keys, float t);
    bool FireEvents(double from, double to, bool fresh, uint64_t serial);
    bool Invoke(const std::string& operation, uint64_t serial);
    bool Interrupted(uint64_t serial) const;
    GameObject* Target(size_t clip, size_t track);
    void WarnOnce(const std::string& key, const std::string& message) const;

    // The binding is a cache of the named controller: getters may fill it on first use.
    mutable Binding m_binding;
    mutable std::string m_boundName;
    mutable bool m_bindAttempted = false;
    mutable bool m_explicitController = false;
    mutable std::vector<Value> m_values;
    mutable int m_state = -1;
    mutable double m_time = 0.0;
    mutable bool m_fresh = true;  // entered and not yet advanced
    mutable uint64_t m_serial = 0;  // bumped by every change of state or controller
    mutable std::set<std::string> m_reported;
};
