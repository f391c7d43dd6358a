/*
 * Plays a controller's states on the animator's object and those below it. Binding happens on
 * first need and turns names into indices, which the frame step then works with. Each step takes
 * at most one transition, advances the state's time, poses the targets and last fires the clip
 * events it passed. Posing and events run other components' code, which may call back in here; a
 * serial number raised by every bind and state entry tells the running step that its state is gone
 * and that it must stop.
 */
#include "platform/animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/log.h"

namespace {
// Times are compared with a little slack so that 36 frames of 1/60 s reach a key at 0.6 s exactly,
// whatever the rounding of the frame times that led there. Both ends of a step's interval shift
// by the same slack, so consecutive steps still share their boundary and no event fires twice.
constexpr double kTimeEpsilon = 1e-6;
// A frame spanning more loops than this (a tiny clip at a huge speed) fires only the first ones,
// rather than stalling the game.
constexpr long long kMaxLoopsPerStep = 100;

// Only the pose uses this folded time; the state's own time runs on. At 2.5 s a looping 1 s clip
// is posed at 0.5 s, a non-looping one at its end.
double ClipTime(const AnimationClip& clip, double t) {
    if (clip.duration <= 0.0f) return 0.0;
    if (!clip.loop) return std::min(t, static_cast<double>(clip.duration));
    return std::fmod(t, static_cast<double>(clip.duration));
}
}  // namespace

// --- controller and binding ---------------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    // From here on the `controller` name is ignored, even if the controller given is null.
    m_explicitController = true;
    m_bindAttempted = true;
    Bind(std::move(c));
}

const AnimatorController* Animator::runtimeController() const { return EnsureBound() ? m_binding.controller.get() : nullptr; }

// Each name is tried once: after a failed load the binding stays empty, and neither the load nor
// its error is repeated until `controller` holds a different name.
bool Animator::EnsureBound() const {
    if (m_explicitController || (m_bindAttempted && m_boundName == controller)) return m_binding.controller != nullptr;
    m_bindAttempted = true;
    m_boundName = controller;
    std::shared_ptr<const AnimatorController> loaded;
    if (!controller.empty()) {
        if (!LoaderSlot()) {
            Log::Error("Animator " + TraceName() + ": no controller loader is installed for \"" + controller + "\"");
        } else {
            loaded = LoaderSlot()(controller);
            if (!loaded) Log::Error("Animator " + TraceName() + ": cannot load controller \"" + controller + "\"");
        }
    }
    Bind(std::move(loaded));
    return m_binding.controller != nullptr;
}

void Animator::Bind(std::shared_ptr<const AnimatorController> c) const {
    // Everything tied to the old controller goes first, so a null one leaves the animator plainly
    // unbound. Parameter values are lost as well. The raised serial stops a step that is under
    // way, whose indices and references belong to the old binding.
    m_binding = Binding{};
    m_values.clear();
    m_state = -1;
    m_time = 0.0;
    m_fresh = true;
    ++m_serial;
    if (!c) return;
    const AnimatorController& ctl = *c;
    Binding& b = m_binding;
    b.controller = std::move(c);

    const auto stateIndex = [&](const std::string& name) -> int {
        for (size_t i = 0; i < ctl.states.size(); ++i)
            if (ctl.states[i].name == name) return static_cast<int>(i);
        return -1;
    };
    const auto clipIndex = [&](const std::string& name) -> int {
        for (size_t i = 0; i < ctl.clips.size(); ++i)
            if (ctl.clips[i].name == name) return static_cast<int>(i);
        return -1;
    };
    const auto parameterIndex = [&](const std::string& name) -> int {
        for (size_t i = 0; i < ctl.parameters.size(); ++i)
            if (ctl.parameters[i].name == name) return static_cast<int>(i);
        return -1;
    };
    const std::string who = "Animator " + TraceName() + " (controller \"" + ctl.name + "\"): ";

    // Controllers from files are validated; one made in code may still name things that are not
    // there, and those parts are left out rather than guessed at.
    for (const AnimatorState& s : ctl.states) {
        // A state without a clip keeps its entry as -1, since this list must run parallel to the
        // controller's states. Such a state poses nothing and fires no events, but transitions
        // still work from it.
        const int clip = clipIndex(s.clip);
        if (clip < 0 && !s.clip.empty()) Log::Error(who + "state \"" + s.name + "\" names no clip \"" + s.clip + "\"");
        b.stateClip.push_back(clip);
    }
    // The first pass takes the any-state transitions and the second the rest, so the any-state
    // ones are checked first and each group keeps its authored order. A `from` of -1 marks
    // any-state.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : ctl.transitions) {
            const bool any = t.from == AnimatorController::kAnyState;
            if (any != (pass == 0)) continue;
            Transition bound{any ? -1 : stateIndex(t.from), stateIndex(t.to), {}, t.exitTime};
            bool ok = (any || bound.from >= 0) && bound.to >= 0;
            for (const TransitionCondition& cond : t.conditions) {
                const int p = parameterIndex(cond.parameter);
                // An unknown parameter is still pushed as -1 here, but the whole transition is
                // dropped below, so no bound condition carries a bad index.
                ok = ok && p >= 0;
                bound.conditions.push_back({p, cond.mode, cond.threshold});
            }
            if (!ok) {
                Log::Error(who + "transition \"" + t.from + "\" -> \"" + t.to + "\" names an unknown state or parameter");
                continue;
            }
            b.transitions.push_back(std::move(bound));
        }
    }
    // These three are indexed by [clip][track] and must keep the shape of the controller's clips
    // and their tracks.
    for (const AnimationClip& clip : ctl.clips) {
        b.targets.emplace_back(clip.tracks.size());
        b.reportedMissing.emplace_back(clip.tracks.size(), false);
        b.samples.emplace_back(clip.tracks.size());
    }
    for (const AnimatorParameter& p : ctl.parameters) {
        Value v;
        // All three forms are filled whatever the type, and the type decides which one is read. A
        // trigger starts unset even if its default is not 0.
        v.b = p.type == ParameterType::Bool && p.defaultValue != 0.0f;
        v.i = static_cast<int>(std::lround(p.defaultValue));
        v.f = p.defaultValue;
        m_values.push_back(v);
    }
    int entry = stateIndex(ctl.defaultState);
    if (entry < 0 && !ctl.states.empty()) {
        Log::Error(who + "default state \"" + ctl.defaultState + "\" does not exist; starting in the first state");
        entry = 0;
    }
    // Without any states the index stays -1, and the step does nothing.
    if (entry >= 0) Enter(entry);
}

// Entering the current state again restarts it. The fresh mark makes the next step count the
// clip's start as passed, so events at time 0 fire. Parameters keep their values.
void Animator::Enter(int state) const {
    m_state = state;
    m_time = 0.0;
    m_fresh = true;
    ++m_serial;
}

const AnimationClip* Animator::CurrentClip() const {
    if (m_state < 0 || !m_binding.controller) return nullptr;
    const int clip = m_binding.stateClip[m_state];
    return clip < 0 ? nullptr : &m_binding.controller->clips[clip];
}

void Animator::WarnOnce(const std::string& key, const std::string& message) const {
    // The insert succeeds only for a new key, so each message appears once per animator. Binding
    // does not clear the set, so this holds across controllers too.
    if (m_reported.insert(key).second) Log::Warning("Animator " + TraceName() + ": " + message);
}

// --- parameters and states ----------------------------------------------------------------------

int Animator::FindParameter(const std::string& name, ParameterType type, bool triggerReadsAsBool) const {
    // Gives the parameter's index, or -1 after a warning; setters then do nothing and getters
    // return false or zero. The first parameter with the name decides, so a wrong type ends the
    // search.
    if (!EnsureBound()) {
        WarnOnce("#controller", "has no controller; parameters and states do nothing");
        return -1;
    }
    const auto& params = m_binding.controller->parameters;
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].name != name) continue;
        if (params[i].type == type || (triggerReadsAsBool && params[i].type == ParameterType::Trigger)) return static_cast<int>(i);
        WarnOnce("#type:" + name, "parameter \"" + name + "\" is a " + ToString(params[i].type) + ", not a " + ToString(type));
        return -1;
    }
    WarnOnce("#param:" + name, "parameter \"" + name + "\" does not exist");
    return -1;
}

void Animator::SetTrigger(const std::string& name) {
    // Stays set until a transition that tests it is taken or it is reset. Setting it twice before
    // then counts once.
    if (int p = FindParameter(name, ParameterType::Trigger); p >= 0) m_values[p].b = true;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int p = FindParameter(name, ParameterType::Trigger); p >= 0) m_values[p].b = false;
}
void Animator::SetBool(const std::string& name, bool value) {
    if (int p = FindParameter(name, ParameterType::Bool); p >= 0) m_values[p].b = value;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (int p = FindParameter(name, ParameterType::Int); p >= 0) m_values[p].i = value;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (int p = FindParameter(name, ParameterType::Float); p >= 0) m_values[p].f = value;
}
bool Animator::GetBool(const std::string& name) const {
    // A trigger may be read as a bool to see whether it is still pending; reading does not use it
    // up.
    const int p = FindParameter(name, ParameterType::Bool, true);
    return p >= 0 && m_values[p].b;
}
int Animator::GetInteger(const std::string& name) const {
    const int p = FindParameter(name, ParameterType::Int);
    return p >= 0 ? m_values[p].i : 0;
}
float Animator::GetFloat(const std::string& name) const {
    const int p = FindParameter(name, ParameterType::Float);
    return p >= 0 ? m_values[p].f : 0.0f;
}

bool Animator::HasState(const std::string& stateName) const {
    return EnsureBound() && m_binding.controller->FindState(stateName) != nullptr;
}

// Changes the state at once, but the pose and events wait for the next step. That step checks
// transitions first, so one that already holds may leave the state straight away. Called from a
// clip event, this ends the running step.
bool Animator::Play(const std::string& stateName) {
    if (!EnsureBound()) {
        WarnOnce("#controller", "has no controller; parameters and states do nothing");
        return false;
    }
    const auto& states = m_binding.controller->states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) {
            Enter(static_cast<int>(i));
            return true;
        }
    Log::Warning("Animator " + TraceName() + ": cannot play \"" + stateName + "\": the controller has no such state");
    return false;
}

// The static empty string gives the reference something to point to when there is no state.
// Otherwise it points into the controller and is good only while that lives.
const std::string& Animator::currentStateName() const {
    static const std::string none;
    if (!EnsureBound() || m_state < 0) return none;
    return m_binding.controller->states[m_state].name;
}

// Not wrapped or capped: 3 s into a 2 s clip gives 1.5, looping or not. Without a usable clip it
// is 0 until time has advanced and 1 afterwards.
float Animator::normalizedTime() const {
    const AnimationClip* clip = EnsureBound() ? CurrentClip() : nullptr;
    if (!clip || clip->duration <= 0.0f) return m_time > 0.0 ? 1.0f : 0.0f;
    return static_cast<float>(m_time / clip->duration);
}

void Animator::VisitFields(FieldVisitor& v) {
    v.Field("controller", controller);
    v.Field("speed", speed);
}

// --- the step -----------------------------------------------------------------------------------

void Animator::OnCreate() {
    // Binding here brings the load ahead of the first frame. With no name set, it waits for the
    // first call that needs a controller.
    if (!controller.empty()) EnsureBound();
}

void Animator::OnFrame() { Step(Engine::Get().deltaTime()); }

// True once the state was entered anew, the controller was swapped or this component stopped being
// active, all of which a called component can cause.
bool Animator::Interrupted(uint64_t serial) const { return m_serial != serial || !isActiveAndEnabled(); }

bool Animator::Holds(const Transition& t) const {
    if (t.exitTime) {
        const AnimationClip* clip = CurrentClip();
        // Measured in unwrapped time: an exit time of 0.9 on a 2 s clip holds from 1.8 s on, in
        // later loops too. A state without a clip counts as having reached 1.
        const double reached = clip && clip->duration > 0.0f ? (m_time + kTimeEpsilon) / clip->duration : 1.0;
        if (reached < *t.exitTime) return false;
    }
    const auto& params = m_binding.controller->parameters;
    for (const Condition& c : t.conditions) {
        const Value& v = m_values[c.parameter];
        const bool isFloat = params[c.parameter].type == ParameterType::Float;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = v.b; break;
            case ConditionMode::IfNot: ok = !v.b; break;
            // The threshold is a float, so it is rounded for equality: 2.6 matches the integer 3.
            // Greater and less compare it unrounded, so 3 is greater than 2.5.
            case ConditionMode::Equals: ok = v.i == std::lround(c.threshold); break;
            case ConditionMode::NotEqual: ok = v.i != std::lround(c.threshold); break;
            case ConditionMode::Greater: ok = isFloat ? v.f > c.threshold : v.i > c.threshold; break;
            case ConditionMode::Less: ok = isFloat ? v.f < c.threshold : v.i < c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Takes the first bound transition that holds, and no more than one per call. False means only
// that an event fired on the way out interrupted the step; finding no transition gives true.
bool Animator::TakeTransition() {
    for (const Transition& t : m_binding.transitions) {
        // An any-state transition is skipped when it leads to the current state, or it would
        // restart that state each frame while its conditions hold. One that names its source may
        // lead back to itself.
        if (t.from >= 0 ? t.from != m_state : t.to == m_state) continue;
        if (!Holds(t)) continue;
        const auto& params = m_binding.controller->parameters;
        // Only the triggers this transition tests are used up. They are cleared before any event
        // runs, so an operation that sets one again is not undone.
        for (const Condition& c : t.conditions)
            if (params[c.parameter].type == ParameterType::Trigger) m_values[c.parameter].b = false;
        const int to = t.to;
        if (m_fresh) {
            // The state is left before it ever advanced: it still passed its start.
            m_fresh = false;
            // The interval from 0 to 0 on a fresh state covers just the events at the clip's
            // start. The fresh mark is cleared beforehand, so if an operation disables this
            // component, the start does not fire again when it resumes.
            if (!FireEvents(0.0, 0.0, true, m_serial)) return false;
        }
        Enter(to);
        return true;
    }
    return true;
}

void Animator::Step(double dt) {
    if (!EnsureBound() || m_state < 0) return;
    // Clip events may swap the controller; keep this one alive until the step is done.
    const std::shared_ptr<const AnimatorController> keep = m_binding.controller;
    if (!TakeTransition()) return;
    // Read after the transition, because entering a state raises the serial and would otherwise
    // look like an interruption.
    const uint64_t serial = m_serial;
    const double from = m_time;
    // A state entered just now already advances by this frame. Negative speeds count as 0, so time
    // never runs backwards.
    m_time += dt * std::max(speed, 0.0f);
    // Cleared before the pose: a hook run by the pose may enter a new state, whose own fresh mark
    // must survive.
    const bool fresh = std::exchange(m_fresh, false);
    // The pose comes before the events, so operations find the objects where this frame puts them.
    if (!ApplyPose(serial)) return;
    FireEvents(from, m_time, fresh, serial);
}

// The object found is kept and looked up again once it is gone. A missing one is searched for on
// every step, so it is picked up if it appears later, but it is reported once per binding.
GameObject* Animator::Target(size_t clip, size_t track) {
    Ref<GameObject>& ref = m_binding.targets[clip][track];
    if (GameObject* g = ref.Get(); g && !g->destroyed()) return g;
    const std::string& path = m_binding.controller->clips[clip].tracks[track].path;
    GameObject* found = path.empty() ? &gameObject() : gameObject().Find(path);
    ref = Ref<GameObject>(found);
    if (!found && !m_binding.reportedMissing[clip][track]) {
        m_binding.reportedMissing[clip][track] = true;
        Log::Warning("Animator " + TraceName() + ": clip \"" + m_binding.controller->clips[clip].name + "\" animates \"" + path +
                     "\", which is not below this object");
    }
    return found;
}

const Animator::TrackSample& Animator::Sample(size_t clip, size_t track, const AnimationTrack& keys, float t) {
    TrackSample& s = m_binding.samples[clip][track];
    // A finished or paused clip asks for the same time every frame, and this spares it the key
    // search. Binding rebuilds the samples, so none carries over to another controller.
    if (s.valid && s.time == t) return s;
    s.valid = true;
    s.time = t;
    switch (keys.property) {
        case TrackProperty::Position:
        case TrackProperty::Scale: s.vector = keys.SampleVector(t); break;
        case TrackProperty::Rotation: s.rotation = keys.SampleRotation(t); break;
        case TrackProperty::Active: s.active = keys.SampleActive(t); break;
    }
    return s;
}

bool Animator::ApplyPose(uint64_t serial) {
    const AnimationClip* clip = CurrentClip();
    if (!clip) return true;
    const size_t clipIndex = static_cast<size_t>(m_binding.stateClip[m_state]);
    const float t = static_cast<float>(ClipTime(*clip, m_time));
    for (size_t i = 0; i < clip->tracks.size(); ++i) {
        GameObject* target = Target(clipIndex, i);
        if (!target) continue;
        const AnimationTrack& track = clip->tracks[i];
        // Written on every step, even if the sample has not changed, so other code cannot
        // lastingly move what the current clip animates.
        const TrackSample& sample = Sample(clipIndex, i, track, t);
        Transform& tf = target->transform();
        switch (track.property) {
            case TrackProperty::Position: tf.SetLocalPosition(sample.vector); break;
            case TrackProperty::Scale: tf.SetLocalScale(sample.vector); break;
            case TrackProperty::Rotation: tf.SetLocalRotation(sample.rotation); break;
            case TrackProperty::Active:
                // Activation runs other components' hooks, which may call back into this animator.
                target->SetActive(sample.active);
                // The remaining tracks belong to a state that may no longer be current, so they
                // are left alone.
                if (Interrupted(serial)) return false;
                break;
        }
    }
    return true;
}

bool Animator::FireEvents(double from, double to, bool fresh, uint64_t serial) {
    const AnimationClip* clip = CurrentClip();
    if (!clip || clip->events.empty()) return true;
    // The step passes the clip times in (from, to]; a fresh state also passes its start.
    const double lo = fresh ? -1.0 : from + kTimeEpsilon;
    // With an event at 0.6 s, a step ending at 0.5999999 s fires it, since the slack carries the
    // end past 0.6. The next step starts from that same shifted point and does not fire it again.
    const double hi = to + kTimeEpsilon;
    const double duration = clip->duration;
    if (!clip->loop || duration <= 0.0) {
        for (const AnimationEvent& e : clip->events)
            if (lo < e.time && e.time <= hi && !Invoke(e.operation, serial)) return false;
        return true;
    }
    // Loops are counted from the state's start. For a 1 s clip, a step from 0.9 s to 2.1 s covers
    // loops 0 to 2; an event at 0.5 s would fall at 0.5, 1.5 and 2.5, and only 1.5 lies inside.
    const long long first = fresh ? 0 : std::max(0LL, static_cast<long long>(std::floor(lo / duration)));
    long long last = static_cast<long long>(std::floor(hi / duration));
    if (last - first > kMaxLoopsPerStep) {
        WarnOnce("#loops", "clip \"" + clip->name + "\" looped more than 100 times in one frame; later loops fire no events");
        // Only the events are cut short; the state's time has already advanced by the whole frame.
        last = first + kMaxLoopsPerStep;
    }
    // Loops outside and ascending events inside keep the operations in time order.
    for (long long loop = first; loop <= last; ++loop)
        for (const AnimationEvent& e : clip->events) {
            const double at = e.time + static_cast<double>(loop) * duration;
            if (lo < at && at <= hi && !Invoke(e.operation, serial)) return false;
        }
    return true;
}

// Offers the operation to every other active component on this object, so several may act on it.
// False means one of them interrupted the step, and the components after it are not asked.
bool Animator::Invoke(const std::string& operation, uint64_t serial) {
    bool received = false;
    GameObject& self = gameObject();
    // By index: an operation may add components to this object.
    for (size_t i = 0; i < self.components().size(); ++i) {
        Component* c = self.components()[i].get();
        if (c == this || !c->isActiveAndEnabled()) continue;
        if (c->InvokeOperation(operation)) received = true;
        if (Interrupted(serial)) return false;
    }
    // An operation nobody takes is only warned about; the step goes on to the next event.
    if (!received) WarnOnce("#op:" + operation, "no component has the clip event operation \"" + operation + "\"");
    return true;
}
