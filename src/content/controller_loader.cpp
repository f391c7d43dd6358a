/*
 * Turns controller JSON into AnimatorController objects and checks that scenes and prefabs fit the
 * controllers their Animators name. Parser collects errors as it reads instead of stopping at the
 * first, and a document with any error yields null. The game gets controllers through a loader
 * that logs errors and caches by name. ControllerValidator caches as well, then compares clip
 * tracks and events with the object that carries the Animator.
 */
#include "content/controller_loader.h"

#include "content/asset_files.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "content/component_registry.h"
#include "content/json_file.h"
#include "content/json_reader.h"
#include "platform/log.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Stream formatting keeps messages short: 0.5 prints as 0.5, where std::to_string would give
// 0.500000.
std::string Num(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// "Models", "Lid/Hinge", or "" for the animator's own object.
bool IsObjectPath(const std::string& path) {
    if (path.empty()) return true;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        // Each part between slashes must be a real name. "/a", "a/" and "a//b" all produce an
        // empty part and are refused; for "a/" the last round starts at the end of the string,
        // where substr gives "".
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// A duration of 0 is refused while an exit time of 0 is accepted, hence two ranges. The upper
// bound 1e30 lies below the largest float, about 3.4e38, so narrowing an accepted value to float
// cannot give infinity.
constexpr Range kAboveZero{0.0, 1e30, true};
constexpr Range kFromZero{0.0, 1e30};
constexpr Range kInt32{INT32_MIN, INT32_MAX};

// Reads one document. The mark taken at construction separates this document's errors from those
// already in the caller's list, so an earlier broken file does not make this one fail.
class Parser {
public:
    Parser(std::string file, AssetErrors& errors) : m_in(std::move(file), errors), m_start(m_in.Mark()) {}

    std::shared_ptr<AnimatorController> Parse(const json& doc, const std::string& name) {
        auto ctl = std::make_shared<AnimatorController>();
        ctl->name = name;
        if (!doc.is_object()) {
            m_in.Error("", "a controller must be an object with \"states\", \"clips\" and \"defaultState\"");
            return nullptr;
        }
        ObjectReader r(m_in, doc, "");
        r.ReportUnknownKeys({"parameters", "defaultState", "states", "clips", "transitions", "comment"}, "unknown key of a controller");
        // Read for its type check alone; the text is not kept.
        if (r.Has("comment")) r.String("comment");
        // This order is fixed by the lookups, whatever order the file uses: states look up clips,
        // defaultState looks up states, and transitions look up states and parameters. A section
        // read too early would report good names as unknown.
        Parameters(r, *ctl);
        Clips(r, *ctl);
        States(r, *ctl);
        if (auto state = Named(r, "defaultState", "missing, or not the name of a state")) {
            ctl->defaultState = *state;
            if (!ctl->FindState(ctl->defaultState)) r.Bad("defaultState", "names no state: " + Quoted(ctl->defaultState));
        }
        Transitions(r, *ctl);
        // Loops are searched only in a controller that is sound so far, where the names resolve.
        // The search can report an error itself, which is why the mark is tested again afterwards.
        if (!m_in.FailedSince(m_start)) TimelessLoops(*ctl);
        return m_in.FailedSince(m_start) ? nullptr : ctl;
    }

private:
    // Transitions taken with no condition once a state has played for no time at all (an exit
    // time of 0, or a clip that lasts no time) that lead back where they started would pass from
    // state to state every frame for ever: whatever waits for the animation never sees it end.
    void TimelessLoops(const AnimatorController& ctl) {
        // The exit time is normalized, so the time spent in a state is exit time times clip
        // length: 0.5 in a 2 s clip is 1 s, while 0 is no time in any clip. A transition with
        // conditions does not count, because it can wait.
        const auto timeless = [&ctl](const AnimatorTransition& t, const std::string& from) {
            if (!t.conditions.empty() || !t.exitTime) return false;
            const AnimatorState* state = ctl.FindState(from);
            const AnimationClip* clip = state ? ctl.FindClip(state->clip) : nullptr;
            return *t.exitTime * (clip ? clip->duration : 0.0f) <= 0.0f;
        };
        // From each state, follow timeless transitions (those from any state too); a state met
        // again closes a loop, reported at the transition that closes it.
        for (const AnimatorState& start : ctl.states) {
            // With timeless transitions A to B and B to A, the walk from A adds B, then fails to
            // add A again. As A is the start, the loop is reported at the transition from B to A.
            std::set<std::string> seen{start.name};
            std::string at = start.name;
            // Every round that goes on adds a new state to seen, so the number of states bounds
            // the walk.
            for (size_t steps = 0; steps <= ctl.states.size(); ++steps) {
                size_t next = ctl.transitions.size();
                // The first timeless transition in file order is followed; next keeps the list's
                // size when there is none.
                for (size_t i = 0; i < ctl.transitions.size() && next == ctl.transitions.size(); ++i) {
                    const AnimatorTransition& t = ctl.transitions[i];
                    // A transition from any state is not followed into the state it would leave.
                    // One that names the same state as both ends is followed, and when timeless it
                    // closes a loop in a single step.
                    const bool applies = t.from == at || (t.from == AnimatorController::kAnyState && t.to != at);
                    if (applies && timeless(t, at)) next = i;
                }
                if (next == ctl.transitions.size()) break;
                at = ctl.transitions[next].to;
                if (seen.insert(at).second) continue;
                if (at != start.name) break;  // a loop elsewhere: found when the walk starts there
                m_in.Error("/transitions/" + std::to_string(next), "the states loop back to \"" + start.name +
                                                                       "\" with no time spent in any of them: give a state an exit time "
                                                                       "above 0, a clip that lasts, or a condition");
                // One report is enough: a loop of three states would otherwise be reported three
                // times, once from each start.
                return;
            }
        }
    }

    // A string field; a missing one is reported with `message` too, at the field.
    std::optional<std::string> Named(ObjectReader& r, const char* key, std::string_view message, bool nonEmpty = false) {
        if (!r.Has(key)) {
            r.Bad(key, std::string(message));
            return std::nullopt;
        }
        return r.String(key, std::nullopt, nonEmpty, message);
    }

    // The entries of an array field (reported at the field when required and missing).
    const json* List(ObjectReader& r, const char* key, bool required) {
        // Null covers an absent list as well as one that is not an array, so callers simply stop.
        // An absent optional list is not an error.
        if (!r.Has(key)) {
            if (required) r.Bad(key, "missing; must be an array");
            return nullptr;
        }
        return r.Array(key, false, {}, "", "must be an array");
    }

    // An entry of a list that must be an object; false (reported) when it is not.
    bool IsEntry(const json& entry, const std::string& ptr, const char* shape) {
        if (entry.is_object()) return true;
        m_in.Error(ptr, std::string("must be an object with ") + shape);
        return false;
    }

    // The "name" of a list entry, unique within `seen`.
    bool EntryName(ObjectReader& r, const char* what, std::set<std::string>& seen, std::string& out) {
        const auto name = Named(r, "name", "missing, or not a non-empty name", true);
        if (!name) return false;
        out = *name;
        // The name is taken even if the rest of its entry proves bad, so a later entry with the
        // same name is still caught. Callers skip an entry when this fails, which leaves the name
        // with the first one.
        if (!seen.insert(out).second) {
            r.Bad("name", std::string("two ") + what + " share the name " + Quoted(out));
            return false;
        }
        return true;
    }

    void Parameters(ObjectReader& doc, AnimatorController& ctl) {
        const json* list = List(doc, "parameters", false);
        if (!list) return;
        std::set<std::string> seen;
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string ptr = doc.At("parameters") + "/" + std::to_string(i);
            if (!IsEntry((*list)[i], ptr, "\"name\" and \"type\"")) continue;
            ObjectReader p(m_in, (*list)[i], ptr);
            p.ReportUnknownKeys({"name", "type", "default"}, "unknown key of a parameter");
            AnimatorParameter param;
            if (!EntryName(p, "parameters", seen, param.name)) continue;
            // A missing type is reported below with the same words as a wrong one, so the author
            // of the file sees one message for both.
            const auto type = p.Has("type") ? p.Name<ParameterType>("type", FromString<ParameterType>, "", std::nullopt,
                                                                    "must be trigger, bool, int or float")
                                            : std::nullopt;
            if (!type) {
                if (!p.Has("type")) p.Bad("type", "must be trigger, bool, int or float");
                continue;
            }
            param.type = *type;
            // A bad default is reported but the parameter is still stored, with its initial
            // default. Dropping it would make every condition that names it a further error.
            if (p.Has("default")) param.defaultValue = Default(p, param.type).value_or(param.defaultValue);
            ctl.parameters.push_back(std::move(param));
        }
    }

    // Defaults of all types share one float: true becomes 1, false 0, and whole numbers are
    // converted. An empty result means nothing usable was given, and the caller keeps the initial
    // value.
    std::optional<float> Default(ObjectReader& p, ParameterType type) {
        switch (type) {
            case ParameterType::Trigger: p.Bad("default", "a trigger starts unset; it takes no default"); return std::nullopt;
            case ParameterType::Bool: {
                const auto v = p.Bool("default");
                return v ? std::optional<float>(*v ? 1.0f : 0.0f) : std::nullopt;
            }
            case ParameterType::Int: {
                const auto v = p.Integer("default", kInt32, std::nullopt, "must be a 32-bit whole number");
                return v ? std::optional<float>(static_cast<float>(*v)) : std::nullopt;
            }
            case ParameterType::Float: {
                const auto v = p.Number("default", {}, std::nullopt, "must be a number");
                return v ? std::optional<float>(static_cast<float>(*v)) : std::nullopt;
            }
        }
        return std::nullopt;
    }

    void Clips(ObjectReader& doc, AnimatorController& ctl) {
        const json* list = List(doc, "clips", true);
        if (!list) return;
        std::set<std::string> seen;
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string ptr = doc.At("clips") + "/" + std::to_string(i);
            if (!IsEntry((*list)[i], ptr, "\"name\" and \"duration\"")) continue;
            ObjectReader c(m_in, (*list)[i], ptr);
            c.ReportUnknownKeys({"name", "duration", "loop", "tracks", "events"}, "unknown key of a clip");
            AnimationClip clip;
            if (!EntryName(c, "clips", seen, clip.name)) continue;
            // Times are checked against the duration only when it is sound, so that one bad
            // duration is one error, not one per key.
            const auto duration =
                c.Has("duration") ? c.Number("duration", kAboveZero, std::nullopt, "must be a number of seconds above 0") : std::nullopt;
            if (!c.Has("duration")) c.Bad("duration", "must be a number of seconds above 0");
            // Without a sound duration the clip keeps its initial one and is still stored, so
            // states that name it do not add errors of their own.
            if (duration) clip.duration = static_cast<float>(*duration);
            // Must be known before Events runs, which treats the end of a looping clip
            // differently.
            clip.loop = c.Bool("loop", false).value_or(false);
            Tracks(c, clip, duration.has_value());
            Events(c, clip, duration.has_value());
            ctl.clips.push_back(std::move(clip));
        }
    }

    // A time in the clip: a number within [0, duration] (below it when `openEnd`), not before `previous`.
    bool ClipTime(ObjectReader& r, const AnimationClip& clip, bool durationKnown, bool openEnd, float previous, const char* order,
                  float& out) {
        const auto time = r.Has("time") ? r.Number("time", {}, std::nullopt, "missing, or not a number of seconds") : std::nullopt;
        if (!time) {
            if (!r.Has("time")) r.Bad("time", "missing, or not a number of seconds");
            return false;
        }
        // Narrowed before the comparison so that both sides have float precision. As a float, 0.7
        // is about 0.69999999; comparing the double 0.7 with that duration would refuse a key
        // placed exactly at the end of a 0.7 s clip.
        out = static_cast<float>(*time);
        // In a 2 s clip a key at 2 passes, and so does an event at 2 unless the clip loops. When
        // the duration is not known, only negative times are refused here.
        if (out < 0.0f || (durationKnown && (openEnd ? out >= clip.duration : out > clip.duration))) {
            r.Bad("time", "is outside the clip: " + Num(out) + " s is not within 0 .. " + Num(clip.duration) + " s" +
                              (openEnd ? " (a looping clip's end is its next start)" : ""));
            return false;
        }
        // Equal times are in order: 0, 1, 1 passes, and 0, 1, 0.5 fails at the last entry.
        if (out < previous) {
            r.Bad("time", std::string(order) + " must be in time order: " + Num(out) + " s comes before " + Num(previous) + " s");
            return false;
        }
        return true;
    }

    void Tracks(ObjectReader& c, AnimationClip& clip, bool durationKnown) {
        const json* list = List(c, "tracks", false);
        if (!list) return;
        // Path and property together identify a track: one object may have a position track and a
        // scale track in the same clip, but not two position tracks.
        std::set<std::pair<std::string, int>> animated;
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string ptr = c.At("tracks") + "/" + std::to_string(i);
            if (!IsEntry((*list)[i], ptr, "\"property\" and \"keys\"")) continue;
            ObjectReader t(m_in, (*list)[i], ptr);
            t.ReportUnknownKeys({"path", "property", "keys"}, "unknown key of a track");
            AnimationTrack track;
            if (t.Has("path")) {
                const auto path = t.String("path", std::nullopt, false, kPathMessage);
                if (!path) continue;
                if (!IsObjectPath(*path)) {
                    t.Bad("path", std::string(kPathMessage));
                    continue;
                }
                track.path = *path;
            }
            const auto property = t.Has("property")
                                      ? t.Name<TrackProperty>("property", FromString<TrackProperty>, "", std::nullopt, kPropertyMessage)
                                      : std::nullopt;
            if (!property) {
                if (!t.Has("property")) t.Bad("property", std::string(kPropertyMessage));
                continue;
            }
            track.property = *property;
            // Reading goes on after a duplicate, so faults in its keys are reported in the same
            // run.
            if (!animated.insert({track.path, static_cast<int>(track.property)}).second)
                m_in.Error(ptr, "another track of this clip already animates the " + std::string(ToString(track.property)) + " of " +
                                    Quoted(track.path));
            const json* keys = t.Has("keys") ? t.Array("keys", false, {1}, "keys", "missing, or not a non-empty array of keys") : nullptr;
            if (!t.Has("keys")) t.Bad("keys", "missing, or not a non-empty array of keys");
            if (!keys) continue;
            float previous = 0.0f;
            for (size_t k = 0; k < keys->size(); ++k) {
                const std::string kp = t.At("keys") + "/" + std::to_string(k);
                if (!IsEntry((*keys)[k], kp, "\"time\" and \"value\"")) continue;
                ObjectReader key(m_in, (*keys)[k], kp);
                if (auto out = Key(key, clip, track.property, durationKnown, previous)) {
                    previous = out->time;
                    track.keys.push_back(*out);
                }
            }
            clip.tracks.push_back(std::move(track));
        }
    }

    // One key of a track; a key with a broken time or value is reported and still kept in order.
    std::optional<AnimationKey> Key(ObjectReader& key, const AnimationClip& clip, TrackProperty property, bool durationKnown,
                                    float& previous) {
        key.ReportUnknownKeys({"time", "value", "easing"}, "unknown key of a key");
        const bool active = property == TrackProperty::Active;
        AnimationKey out;
        if (ClipTime(key, clip, durationKnown, false, previous, "keys", out.time)) previous = out.time;
        if (!key.Has("value")) {
            key.Bad("value", active ? "missing; must be true or false" : "missing; must be an array of 3 numbers");
        } else if (active) {
            // A bool travels in x as 1 or 0; the other properties use all three components.
            if (const auto v = key.Bool("value")) out.value.x = *v ? 1.0f : 0.0f;
        } else {
            const std::string_view message =
                property == TrackProperty::Rotation ? "must be an array of 3 Euler angles in degrees" : "must be an array of 3 numbers";
            if (const auto v = key.in().Vector<3>(*key.Optional("value"), key.At("value"), {}, message)) out.value = *v;
        }
        if (key.Has("easing")) {
            if (active) key.Bad("easing", "an active key holds its value until the next key; it takes no easing");
            else if (const auto e = key.Name<Easing>("easing", FromString<Easing>, "", std::nullopt,
                                                     "must be linear, ease-in, ease-out, ease-in-out or step"))
                out.easing = *e;
        }
        // An active key has to jump: anything eased between 1 and 0 would be neither shown nor
        // hidden.
        if (active) out.easing = Easing::Step;
        // A key is returned even after an error; the recorded error already makes Parse reject the
        // whole controller.
        return out;
    }

    void Events(ObjectReader& c, AnimationClip& clip, bool durationKnown) {
        const json* list = List(c, "events", false);
        if (!list) return;
        float previous = 0.0f;
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string ptr = c.At("events") + "/" + std::to_string(i);
            if (!IsEntry((*list)[i], ptr, "\"time\" and \"operation\"")) continue;
            ObjectReader e(m_in, (*list)[i], ptr);
            e.ReportUnknownKeys({"time", "operation"}, "unknown key of an event");
            AnimationEvent out;
            // The lower bound moves on only when a time is accepted. In a long enough clip, events
            // at 0, 2, 1 and 1.5 give two errors, both measured against 2, rather than one bad
            // time lowering the bound for the next.
            if (ClipTime(e, clip, durationKnown, clip.loop, previous, "events", out.time)) previous = out.time;
            if (auto operation = Named(e, "operation", "missing, or not the name of an operation", true)) out.operation = *operation;
            clip.events.push_back(std::move(out));
        }
    }

    void States(ObjectReader& doc, AnimatorController& ctl) {
        const json* list = List(doc, "states", true);
        if (!list) return;
        // An absent list was already reported by List; this catches one that is present but has no
        // entries.
        if (list->empty()) doc.Bad("states", "a controller needs at least one state");
        std::set<std::string> seen;
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string ptr = doc.At("states") + "/" + std::to_string(i);
            if (!IsEntry((*list)[i], ptr, "\"name\" and \"clip\"")) continue;
            ObjectReader s(m_in, (*list)[i], ptr);
            s.ReportUnknownKeys({"name", "clip"}, "unknown key of a state");
            AnimatorState state;
            if (!EntryName(s, "states", seen, state.name)) continue;
            if (state.name == AnimatorController::kAnyState) {
                s.Bad("name", "\"*\" stands for any state in transitions; it cannot name a state");
                continue;
            }
            if (auto clip = Named(s, "clip", "missing, or not the name of a clip")) {
                state.clip = *clip;
                if (!ctl.FindClip(state.clip)) s.Bad("clip", "names no clip: " + Quoted(state.clip));
            }
            // Stored even when its clip is missing or unknown, so transitions that name this state
            // are not reported as well.
            ctl.states.push_back(std::move(state));
        }
    }

    void Transitions(ObjectReader& doc, AnimatorController& ctl) {
        const json* list = List(doc, "transitions", false);
        if (!list) return;
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string ptr = doc.At("transitions") + "/" + std::to_string(i);
            if (!IsEntry((*list)[i], ptr, "\"from\" and \"to\"")) continue;
            ObjectReader t(m_in, (*list)[i], ptr);
            t.ReportUnknownKeys({"from", "to", "conditions", "exitTime"}, "unknown key of a transition");
            AnimatorTransition out;
            if (auto from = Named(t, "from", "missing, or not the name of a state (or \"*\" for any state)")) {
                out.from = *from;
                // States refuses "*" as a name, so looking it up would fail; it has to be let
                // through before the lookup.
                if (out.from != AnimatorController::kAnyState && !ctl.FindState(out.from))
                    t.Bad("from", "names no state: " + Quoted(out.from));
            }
            if (auto to = Named(t, "to", "missing, or not the name of a state")) {
                out.to = *to;
                if (!ctl.FindState(out.to)) t.Bad("to", "names no state: " + Quoted(out.to));
            }
            if (t.Has("exitTime"))
                if (auto exit =
                        t.Number("exitTime", kFromZero, std::nullopt, "must be a normalized time of 0 or more (1 is the end of the clip)"))
                    out.exitTime = static_cast<float>(*exit);
            const json* conditions = List(t, "conditions", false);
            if (conditions)
                for (size_t c = 0; c < conditions->size(); ++c) {
                    TransitionCondition cond;
                    if (Condition((*conditions)[c], t.At("conditions") + "/" + std::to_string(c), ctl, cond))
                        out.conditions.push_back(cond);
                }
            // Presence is what counts here, not soundness: a faulty exit time or condition has
            // been reported already and should not also be reported as missing. An empty
            // conditions array counts as none.
            if (!t.Has("exitTime") && !(conditions && !conditions->empty()))
                m_in.Error(ptr, "a transition needs an \"exitTime\" or a condition; without either it would be taken at once");
            ctl.transitions.push_back(std::move(out));
        }
    }

    bool Condition(const json& j, const std::string& ptr, const AnimatorController& ctl, TransitionCondition& out) {
        static constexpr const char* kComparisons[] = {"equals", "notEquals", "greater", "less"};
        if (!IsEntry(j, ptr, "\"parameter\"")) return false;
        ObjectReader c(m_in, j, ptr);
        c.ReportUnknownKeys({"parameter", "equals", "notEquals", "greater", "less"}, "unknown key of a condition");
        const auto parameter = Named(c, "parameter", "missing, or not the name of a parameter");
        if (!parameter) return false;
        out.parameter = *parameter;
        const AnimatorParameter* param = ctl.FindParameter(out.parameter);
        if (!param) {
            c.Bad("parameter", "names no parameter: " + Quoted(out.parameter));
            return false;
        }
        // Collected before the type is examined, because the type decides how many comparisons are
        // allowed: none for a trigger, exactly one for the others.
        std::vector<const char*> given;
        for (const char* k : kComparisons)
            if (c.Has(k)) given.push_back(k);
        if (param->type == ParameterType::Trigger) {
            for (const char* k : given) c.Bad(k, "a trigger takes no comparison; the condition holds while it is set");
            out.mode = ConditionMode::If;
            // A trigger condition is complete without a comparison, so it is accepted exactly when
            // none was given.
            return given.empty();
        }
        if (given.size() != 1) {
            m_in.Error(ptr, given.empty() ? std::string("a ") + ToString(param->type) + " condition needs a comparison"
                                          : "a condition takes one comparison; use two conditions for a range");
            return false;
        }
        return Comparison(c, given[0], param->type, out);
    }

    // Turns one comparison into a mode and, for numbers, a threshold. A bool needs no threshold:
    // equals true gives If, equals false gives IfNot. An int takes any of the four keys, so
    // "greater": 3 stores Greater with threshold 3; a float takes two of them. False means the
    // condition must not be stored.
    bool Comparison(ObjectReader& c, const char* op, ParameterType type, TransitionCondition& out) {
        const std::string_view name = op;
        switch (type) {
            // Condition deals with triggers before it calls this; the case keeps the switch
            // complete.
            case ParameterType::Trigger: return false;
            case ParameterType::Bool: {
                if (name != "equals") {
                    c.Bad(op, "a bool is compared with \"equals\": true or false");
                    return false;
                }
                const auto v = c.Bool(op);
                if (v) out.mode = *v ? ConditionMode::If : ConditionMode::IfNot;
                return v.has_value();
            }
            case ParameterType::Int: {
                const auto v = c.Integer(op, kInt32, std::nullopt, "must be a 32-bit whole number");
                if (!v) return false;
                out.mode = FromString<ConditionMode>(name).value_or(ConditionMode::Equals);  // the comparison keys are the modes' names
                out.threshold = static_cast<float>(*v);
                return true;
            }
            case ParameterType::Float: {
                if (name != "greater" && name != "less") {
                    c.Bad(op, "a float is compared with \"greater\" or \"less\"");
                    return false;
                }
                const auto v = c.Number(op, {}, std::nullopt, "must be a number");
                if (!v) return false;
                out.mode = name == "greater" ? ConditionMode::Greater : ConditionMode::Less;
                out.threshold = static_cast<float>(*v);
                return true;
            }
        }
        return false;
    }

    static constexpr std::string_view kPathMessage =
        "must be the path of an object below the animator's object (\"Models\", \"Lid/Hinge\"), or \"\" for the object itself";
    static constexpr std::string_view kPropertyMessage = "must be position, rotation, scale or active";

    // Must stay declared before m_start, whose initializer calls m_in.Mark(): members are
    // initialized in declaration order, whatever the constructor's list says.
    JsonReader m_in;
    size_t m_start;
};

// The name is checked before a path is built from it, so "../x" is refused without touching the
// disk. With the error_code overload a failed lookup counts as no file instead of throwing.
bool ControllerFileExists(const fs::path& assetsDir, const std::string& name) {
    std::error_code ec;
    return IsControllerName(name) && fs::is_regular_file(assetsDir / ControllerFile(name), ec);
}

// Whether `path` ("Lid/Hinge") names an object below `object` in a scene or prefab document.
bool DocumentHasPath(const json& object, const std::string& path) {
    // For "Lid/Hinge" the first round finds Lid among the object's children and the second finds
    // Hinge among Lid's. An empty path skips the loop and is true, since it names the object
    // itself.
    const json* cur = &object;
    size_t start = 0;
    while (start < path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const json* next = nullptr;
        // The key must be tested first: operator[] on a const json object requires the key to
        // exist. Children of the wrong shape are passed over, which ends in a plain "not found".
        if (cur->contains("children") && (*cur)["children"].is_array())
            for (const json& child : (*cur)["children"])
                if (child.is_object() && child.contains("name") && child["name"] == part) {
                    // The first child with the name is followed; later siblings of the same name
                    // are not tried.
                    next = &child;
                    break;
                }
        if (!next) return false;
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

bool IsControllerName(const std::string& name) {
    // IsObjectPath accepts "" because a track may mean its own object, but a controller needs a
    // name, so empty is refused separately. The explicit character ranges do not depend on the
    // locale: "lid/open" passes, "lid open" and "lid.open" do not.
    if (!IsObjectPath(name) || name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '/';
    });
}

// CheckAll undoes this mapping by cutting off the folder and the extension, so the two must change
// together.
std::string ControllerFile(const std::string& name) { return "controllers/" + name + ".json"; }

// Works on a document already in memory; the file name serves to label errors. Null means that at
// least one error was added.
std::shared_ptr<const AnimatorController> ParseController(const json& doc, const std::string& name, const std::string& file,
                                                          AssetErrors& errors) {
    Parser parser(file, errors);
    return parser.Parse(doc, name);
}

std::shared_ptr<const AnimatorController> LoadController(const fs::path& assetsDir, const std::string& name, AssetErrors& errors) {
    if (!IsControllerName(name)) {
        // Reported against the folder, because a refused name leads to no file that could be
        // named.
        errors.Add("controllers", "", Quoted(name) + " is not a controller name (letters, digits, '_', '-' and '/' between folders)");
        return nullptr;
    }
    const std::string file = ControllerFile(name);
    const auto doc = ReadJsonFile(assetsDir, file, errors);
    if (!doc) return nullptr;
    return ParseController(*doc, name, file, errors);
}

bool ValidateControllerFile(const fs::path& assetsDir, const std::string& name, AssetErrors& errors) {
    return LoadController(assetsDir, name, errors) != nullptr;
}

Animator::Loader MakeControllerLoader(fs::path assetsDir) {
    // Held by pointer so that copies of the lambda share one cache, and with it one controller
    // object per name. The const call operator can also add to the map this way, without the
    // lambda being mutable.
    auto cache = std::make_shared<std::map<std::string, std::shared_ptr<const AnimatorController>>>();
    return [assetsDir = std::move(assetsDir), cache](const std::string& name) -> std::shared_ptr<const AnimatorController> {
        if (auto it = cache->find(name); it != cache->end()) return it->second;
        AssetErrors errors;
        auto controller = LoadController(assetsDir, name, errors);
        if (!controller) Log::Error("Controller " + Quoted(name) + " cannot be used:\n" + errors.Joined());
        cache->emplace(name, controller);  // a broken one too, so that it is reported once
        return controller;
    };
}

// --- validation of the documents that use controllers ---------------------------------------------

std::shared_ptr<const AnimatorController> ControllerValidator::Check(const std::string& name, AssetErrors& errors) {
    // Broken controllers are cached as null, so their own errors are added on first use only. Each
    // later user still gets null and can report its own reference.
    if (auto it = m_checked.find(name); it != m_checked.end()) return it->second;
    auto controller = LoadController(m_assetsDir, name, errors);
    m_checked.emplace(name, controller);
    return controller;
}

void ControllerValidator::CheckDocument(const json& doc, const std::string& file, const ComponentRegistry& registry, AssetErrors& errors) {
    if (!doc.is_object()) return;  // the scene validator reports the shape
    // A document with "objects" is a scene, and its roots are checked one by one. Any other is
    // taken as a single object whose pointer starts out empty, as in a prefab.
    if (doc.contains("objects")) {
        if (!doc["objects"].is_array()) return;
        for (size_t i = 0; i < doc["objects"].size(); ++i)
            CheckObject(doc["objects"][i], "/objects/" + std::to_string(i), file, registry, errors);
        return;
    }
    CheckObject(doc, "", file, registry, errors);
}

// Checks the Animators on this object, then calls itself for the children, extending the pointer
// on the way down: an error may end up at "/objects/2/children/0/components/1/fields/controller".
// Track paths are resolved from the object that holds the Animator, not from the document's root.
void ControllerValidator::CheckObject(const json& object, const std::string& pointer, const std::string& file,
                                      const ComponentRegistry& registry, AssetErrors& errors) {
    if (!object.is_object()) return;
    if (object.contains("components") && object["components"].is_array()) {
        const json& comps = object["components"];
        for (size_t c = 0; c < comps.size(); ++c) {
            const json& comp = comps[c];
            if (!comp.is_object() || !comp.contains("type") || comp["type"] != Animator::kTypeName) continue;
            const std::string cp = pointer + "/components/" + std::to_string(c);
            // Absent fields become an empty object, so such an Animator is reported below as
            // lacking its controller.
            const json fields = comp.value("fields", json::object());
            if (!fields.is_object()) continue;  // the scene validator reports it
            if (!fields.contains("controller")) {
                errors.Add(file, cp, "an Animator needs a \"controller\"");
                continue;
            }
            if (!fields["controller"].is_string()) continue;  // the scene validator reports it
            const std::string name = fields["controller"].get<std::string>();
            const std::string fp = cp + "/fields/controller";
            // Tested ahead of loading so that a misspelt name is reported at the field that holds
            // it, not as a file that cannot be read.
            if (!ControllerFileExists(m_assetsDir, name)) {
                errors.Add(file, fp, "names no controller: " + Quoted(name) + " (no " + ControllerFile(name) + ")");
                continue;
            }
            const auto controller = Check(name, errors);
            if (!controller) {
                errors.Add(file, fp, "controller " + Quoted(name) + " has errors (see " + ControllerFile(name) + ")");
                continue;
            }
            const std::string who = "controller " + Quoted(name) + ": clip ";
            // Gives one error per missing path, however many clips animate it. Operations share
            // the set, and their "#op:" prefix keeps an operation named Lid apart from a path
            // named Lid.
            std::set<std::string> reported;
            for (const AnimationClip& clip : controller->clips)
                for (const AnimationTrack& track : clip.tracks)
                    if (!DocumentHasPath(object, track.path) && reported.insert(track.path).second)
                        errors.Add(file, fp,
                                   who + Quoted(clip.name) + " animates " + Quoted(track.path) + ", which is not below this object");

            // The clip events go to this object's other components; probes tell which operations they have.
            std::vector<std::unique_ptr<Component>> receivers;
            bool allKnown = true;
            for (const json& other : comps) {
                if (!other.is_object() || !other.contains("type") || !other["type"].is_string() || other["type"] == Animator::kTypeName)
                    continue;
                // The probe is created just to be asked about its operations; it is never attached
                // to an object here and is destroyed with receivers at the end of this round.
                auto probe = registry.Create(other["type"].get<std::string>());
                if (probe) receivers.push_back(std::move(probe));
                else allKnown = false;  // an unknown type is reported by the scene validator
            }
            // With a type missing from the probes, an operation that seems to have no receiver may
            // belong to that component, so the event check is skipped instead of reporting it
            // wrongly.
            if (!allKnown) continue;
            for (const AnimationClip& clip : controller->clips)
                for (const AnimationEvent& e : clip.events) {
                    const bool received =
                        std::any_of(receivers.begin(), receivers.end(), [&](const auto& r) { return r->HasOperation(e.operation); });
                    if (!received && reported.insert("#op:" + e.operation).second)
                        errors.Add(file, fp,
                                   who + Quoted(clip.name) + " calls " + Quoted(e.operation) + ", which no component of this object has");
                }
        }
    }
    // Reached whatever happened above: the continue statements skip a single component, not the
    // object, so a faulty Animator does not hide errors further down.
    if (object.contains("children") && object["children"].is_array())
        for (size_t i = 0; i < object["children"].size(); ++i)
            CheckObject(object["children"][i], pointer + "/children/" + std::to_string(i), file, registry, errors);
}

void ControllerValidator::CheckAll(AssetErrors& errors) {
    const std::string folder = "controllers";
    std::vector<std::string> names;
    for (std::string name : ListJsonFiles(m_assetsDir, folder, errors)) {
        // Cuts the folder, its slash and the 5 characters of ".json". "controllers/lid/open.json"
        // has 25 characters, so from index 12 the next 25 - 11 - 1 - 5 = 8 are kept: "lid/open".
        name = name.substr(folder.size() + 1, name.size() - folder.size() - 1 - 5);  // "controllers/X.json" -> "X"
        names.push_back(std::move(name));
    }
    for (const std::string& name : names) {
        // The folder may hold files that no Animator could name, such as "my lid.json"; these are
        // reported and not parsed.
        if (!IsControllerName(name)) {
            errors.Add(ControllerFile(name), "", "the file name is not a controller name (letters, digits, '_', '-')");
            continue;
        }
        // The result is not needed, since faults go into errors. Controllers that no scene uses
        // are checked this way too.
        Check(name, errors);
    }
}

// Every call starts with an empty cache, so a broken controller used by two documents has its
// errors added for both. To report them once, check the documents through one shared
// ControllerValidator.
void ValidateSceneAnimators(const json& doc, const std::string& file, const fs::path& assetsDir, const ComponentRegistry& registry,
                            AssetErrors& errors) {
    ControllerValidator(assetsDir).CheckDocument(doc, file, registry, errors);
}
