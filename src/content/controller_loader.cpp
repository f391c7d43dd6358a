#include "content/controller_loader.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "content/component_registry.h"
#include "content/json_file.h"
#include "platform/log.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string Num(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

bool IsFiniteNumber(const json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// "Models", "Lid/Hinge", or "" for the animator's own object.
bool IsObjectPath(const std::string& path) {
    if (path.empty()) return true;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

template <class E>
bool ParseName(const std::string& text, int count, E& out) {
    for (int i = 0; i < count; ++i)
        if (text == ToString(static_cast<E>(i))) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

class Parser {
public:
    Parser(std::string file, AssetErrors& errors) : m_file(std::move(file)), m_errors(errors) {}

    std::shared_ptr<AnimatorController> Parse(const json& doc, const std::string& name) {
        auto ctl = std::make_shared<AnimatorController>();
        ctl->name = name;
        if (!doc.is_object()) {
            Error("", "a controller must be an object with \"states\", \"clips\" and \"defaultState\"");
            return nullptr;
        }
        UnknownKeys(doc, "", {"parameters", "defaultState", "states", "clips", "transitions", "comment"}, "a controller");
        if (doc.contains("comment") && !doc["comment"].is_string()) Error("/comment", "must be a string");
        Parameters(doc, *ctl);
        Clips(doc, *ctl);
        States(doc, *ctl);
        if (!doc.contains("defaultState") || !doc["defaultState"].is_string()) {
            Error("/defaultState", "missing, or not the name of a state");
        } else {
            ctl->defaultState = doc["defaultState"].get<std::string>();
            if (!ctl->FindState(ctl->defaultState)) Error("/defaultState", "names no state: " + Quoted(ctl->defaultState));
        }
        Transitions(doc, *ctl);
        return m_failed ? nullptr : ctl;
    }

private:
    void Error(const std::string& pointer, const std::string& message) {
        m_errors.Add(m_file, pointer, message);
        m_failed = true;
    }

    void UnknownKeys(const json& obj, const std::string& ptr, std::initializer_list<const char*> allowed, const char* what) {
        for (const auto& item : obj.items()) {
            const std::string& key = item.key();
            if (std::none_of(allowed.begin(), allowed.end(), [&key](const char* a) { return key == a; }))
                Error(ptr + "/" + key, std::string("unknown key of ") + what);
        }
    }

    // An array under `key`; false (reported when required) when it is missing or not an array.
    const json* Array(const json& obj, const char* key, bool required) {
        if (!obj.contains(key)) {
            if (required) Error(std::string("/") + key, "missing; must be an array");
            return nullptr;
        }
        if (!obj[key].is_array()) {
            Error(std::string("/") + key, "must be an array");
            return nullptr;
        }
        return &obj[key];
    }

    // The "name" of a list entry, unique within `seen`.
    bool EntryName(const json& entry, const std::string& ptr, const char* what, std::set<std::string>& seen, std::string& out) {
        if (!entry.contains("name") || !entry["name"].is_string() || entry["name"].get<std::string>().empty()) {
            Error(ptr + "/name", "missing, or not a non-empty name");
            return false;
        }
        out = entry["name"].get<std::string>();
        if (!seen.insert(out).second) {
            Error(ptr + "/name", std::string("two ") + what + " share the name " + Quoted(out));
            return false;
        }
        return true;
    }

    void Parameters(const json& doc, AnimatorController& ctl) {
        const json* list = Array(doc, "parameters", false);
        if (!list) return;
        std::set<std::string> seen;
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string ptr = "/parameters/" + std::to_string(i);
            const json& p = (*list)[i];
            if (!p.is_object()) {
                Error(ptr, "must be an object with \"name\" and \"type\"");
                continue;
            }
            UnknownKeys(p, ptr, {"name", "type", "default"}, "a parameter");
            AnimatorParameter param;
            if (!EntryName(p, ptr, "parameters", seen, param.name)) continue;
            if (!p.contains("type") || !p["type"].is_string() || !ParseName(p["type"].get<std::string>(), 4, param.type)) {
                Error(ptr + "/type", "must be trigger, bool, int or float");
                continue;
            }
            if (p.contains("default")) {
                const json& d = p["default"];
                switch (param.type) {
                    case ParameterType::Trigger: Error(ptr + "/default", "a trigger starts unset; it takes no default"); break;
                    case ParameterType::Bool:
                        if (!d.is_boolean()) Error(ptr + "/default", "must be true or false");
                        else param.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
                        break;
                    case ParameterType::Int:
                        if (!d.is_number_integer() || d.get<int64_t>() < INT32_MIN || d.get<int64_t>() > INT32_MAX)
                            Error(ptr + "/default", "must be a 32-bit whole number");
                        else param.defaultValue = static_cast<float>(d.get<int64_t>());
                        break;
                    case ParameterType::Float:
                        if (!IsFiniteNumber(d)) Error(ptr + "/default", "must be a number");
                        else param.defaultValue = d.get<float>();
                        break;
                }
            }
            ctl.parameters.push_back(std::move(param));
        }
    }

    void Clips(const json& doc, AnimatorController& ctl) {
        const json* list = Array(doc, "clips", true);
        if (!list) return;
        std::set<std::string> seen;
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string ptr = "/clips/" + std::to_string(i);
            const json& c = (*list)[i];
            if (!c.is_object()) {
                Error(ptr, "must be an object with \"name\" and \"duration\"");
                continue;
            }
            UnknownKeys(c, ptr, {"name", "duration", "loop", "tracks", "events"}, "a clip");
            AnimationClip clip;
            if (!EntryName(c, ptr, "clips", seen, clip.name)) continue;
            // Times are checked against the duration only when it is sound, so that one bad
            // duration is one error, not one per key.
            bool durationKnown = false;
            if (!c.contains("duration") || !IsFiniteNumber(c["duration"]) || c["duration"].get<double>() <= 0.0) {
                Error(ptr + "/duration", "must be a number of seconds above 0");
            } else {
                clip.duration = c["duration"].get<float>();
                durationKnown = true;
            }
            if (c.contains("loop")) {
                if (!c["loop"].is_boolean()) Error(ptr + "/loop", "must be true or false");
                else clip.loop = c["loop"].get<bool>();
            }
            Tracks(c, ptr, clip, durationKnown);
            Events(c, ptr, clip, durationKnown);
            ctl.clips.push_back(std::move(clip));
        }
    }

    // A time in the clip: a number within [0, duration] (below it when `openEnd`), not before `previous`.
    bool ClipTime(const json& obj, const std::string& ptr, const AnimationClip& clip, bool durationKnown, bool openEnd,
                  float previous, const char* order, float& out) {
        if (!obj.contains("time") || !IsFiniteNumber(obj["time"])) {
            Error(ptr + "/time", "missing, or not a number of seconds");
            return false;
        }
        out = obj["time"].get<float>();
        if (out < 0.0f || (durationKnown && (openEnd ? out >= clip.duration : out > clip.duration))) {
            Error(ptr + "/time", "is outside the clip: " + Num(out) + " s is not within 0 .. " + Num(clip.duration) + " s" +
                                     (openEnd ? " (a looping clip's end is its next start)" : ""));
            return false;
        }
        if (out < previous) {
            Error(ptr + "/time", std::string(order) + " must be in time order: " + Num(out) + " s comes before " + Num(previous) + " s");
            return false;
        }
        return true;
    }

    void Tracks(const json& c, const std::string& clipPtr, AnimationClip& clip, bool durationKnown) {
        if (!c.contains("tracks")) return;
        if (!c["tracks"].is_array()) {
            Error(clipPtr + "/tracks", "must be an array");
            return;
        }
        std::set<std::pair<std::string, int>> animated;
        for (size_t i = 0; i < c["tracks"].size(); ++i) {
            const std::string ptr = clipPtr + "/tracks/" + std::to_string(i);
            const json& t = c["tracks"][i];
            if (!t.is_object()) {
                Error(ptr, "must be an object with \"property\" and \"keys\"");
                continue;
            }
            UnknownKeys(t, ptr, {"path", "property", "keys"}, "a track");
            AnimationTrack track;
            if (t.contains("path")) {
                if (!t["path"].is_string() || !IsObjectPath(t["path"].get<std::string>())) {
                    Error(ptr + "/path", "must be the path of an object below the animator's object (\"Models\", \"Lid/Hinge\"), or \"\" for the object itself");
                    continue;
                }
                track.path = t["path"].get<std::string>();
            }
            if (!t.contains("property") || !t["property"].is_string() || !ParseName(t["property"].get<std::string>(), 4, track.property)) {
                Error(ptr + "/property", "must be position, rotation, scale or active");
                continue;
            }
            if (!animated.insert({track.path, static_cast<int>(track.property)}).second)
                Error(ptr, "another track of this clip already animates the " + std::string(ToString(track.property)) + " of " +
                               Quoted(track.path));
            if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty()) {
                Error(ptr + "/keys", "missing, or not a non-empty array of keys");
                continue;
            }
            const bool active = track.property == TrackProperty::Active;
            float previous = 0.0f;
            for (size_t k = 0; k < t["keys"].size(); ++k) {
                const std::string kp = ptr + "/keys/" + std::to_string(k);
                const json& key = t["keys"][k];
                if (!key.is_object()) {
                    Error(kp, "must be an object with \"time\" and \"value\"");
                    continue;
                }
                UnknownKeys(key, kp, {"time", "value", "easing"}, "a key");
                AnimationKey out;
                if (ClipTime(key, kp, clip, durationKnown, false, previous, "keys", out.time)) previous = out.time;
                if (!key.contains("value")) {
                    Error(kp + "/value", active ? "missing; must be true or false" : "missing; must be an array of 3 numbers");
                } else if (active) {
                    if (!key["value"].is_boolean()) Error(kp + "/value", "must be true or false");
                    else out.value.x = key["value"].get<bool>() ? 1.0f : 0.0f;
                } else {
                    const json& v = key["value"];
                    if (!jsonread::IsVec3(v) || !IsFiniteNumber(v[0]) || !IsFiniteNumber(v[1]) || !IsFiniteNumber(v[2]))
                        Error(kp + "/value", track.property == TrackProperty::Rotation ? "must be an array of 3 Euler angles in degrees"
                                                                                     : "must be an array of 3 numbers");
                    else out.value = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
                }
                if (key.contains("easing")) {
                    if (active) Error(kp + "/easing", "an active key holds its value until the next key; it takes no easing");
                    else if (!key["easing"].is_string() || !ParseName(key["easing"].get<std::string>(), 5, out.easing))
                        Error(kp + "/easing", "must be linear, ease-in, ease-out, ease-in-out or step");
                }
                if (active) out.easing = Easing::Step;
                track.keys.push_back(out);
            }
            clip.tracks.push_back(std::move(track));
        }
    }

    void Events(const json& c, const std::string& clipPtr, AnimationClip& clip, bool durationKnown) {
        if (!c.contains("events")) return;
        if (!c["events"].is_array()) {
            Error(clipPtr + "/events", "must be an array");
            return;
        }
        float previous = 0.0f;
        for (size_t i = 0; i < c["events"].size(); ++i) {
            const std::string ptr = clipPtr + "/events/" + std::to_string(i);
            const json& e = c["events"][i];
            if (!e.is_object()) {
                Error(ptr, "must be an object with \"time\" and \"operation\"");
                continue;
            }
            UnknownKeys(e, ptr, {"time", "operation"}, "an event");
            AnimationEvent out;
            if (ClipTime(e, ptr, clip, durationKnown, clip.loop, previous, "events", out.time)) previous = out.time;
            if (!e.contains("operation") || !e["operation"].is_string() || e["operation"].get<std::string>().empty())
                Error(ptr + "/operation", "missing, or not the name of an operation");
            else
                out.operation = e["operation"].get<std::string>();
            clip.events.push_back(std::move(out));
        }
    }

    void States(const json& doc, AnimatorController& ctl) {
        const json* list = Array(doc, "states", true);
        if (!list) return;
        if (list->empty()) Error("/states", "a controller needs at least one state");
        std::set<std::string> seen;
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string ptr = "/states/" + std::to_string(i);
            const json& s = (*list)[i];
            if (!s.is_object()) {
                Error(ptr, "must be an object with \"name\" and \"clip\"");
                continue;
            }
            UnknownKeys(s, ptr, {"name", "clip"}, "a state");
            AnimatorState state;
            if (!EntryName(s, ptr, "states", seen, state.name)) continue;
            if (state.name == AnimatorController::kAnyState) {
                Error(ptr + "/name", "\"*\" stands for any state in transitions; it cannot name a state");
                continue;
            }
            if (!s.contains("clip") || !s["clip"].is_string()) {
                Error(ptr + "/clip", "missing, or not the name of a clip");
            } else {
                state.clip = s["clip"].get<std::string>();
                if (!ctl.FindClip(state.clip)) Error(ptr + "/clip", "names no clip: " + Quoted(state.clip));
            }
            ctl.states.push_back(std::move(state));
        }
    }

    void Transitions(const json& doc, AnimatorController& ctl) {
        const json* list = Array(doc, "transitions", false);
        if (!list) return;
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string ptr = "/transitions/" + std::to_string(i);
            const json& t = (*list)[i];
            if (!t.is_object()) {
                Error(ptr, "must be an object with \"from\" and \"to\"");
                continue;
            }
            UnknownKeys(t, ptr, {"from", "to", "conditions", "exitTime"}, "a transition");
            AnimatorTransition out;
            if (!t.contains("from") || !t["from"].is_string()) {
                Error(ptr + "/from", "missing, or not the name of a state (or \"*\" for any state)");
            } else {
                out.from = t["from"].get<std::string>();
                if (out.from != AnimatorController::kAnyState && !ctl.FindState(out.from)) Error(ptr + "/from", "names no state: " + Quoted(out.from));
            }
            if (!t.contains("to") || !t["to"].is_string()) {
                Error(ptr + "/to", "missing, or not the name of a state");
            } else {
                out.to = t["to"].get<std::string>();
                if (!ctl.FindState(out.to)) Error(ptr + "/to", "names no state: " + Quoted(out.to));
            }
            if (t.contains("exitTime")) {
                if (!IsFiniteNumber(t["exitTime"]) || t["exitTime"].get<double>() < 0.0)
                    Error(ptr + "/exitTime", "must be a normalized time of 0 or more (1 is the end of the clip)");
                else
                    out.exitTime = t["exitTime"].get<float>();
            }
            if (t.contains("conditions")) {
                if (!t["conditions"].is_array()) {
                    Error(ptr + "/conditions", "must be an array");
                } else {
                    for (size_t c = 0; c < t["conditions"].size(); ++c) {
                        TransitionCondition cond;
                        if (Condition(t["conditions"][c], ptr + "/conditions/" + std::to_string(c), ctl, cond)) out.conditions.push_back(cond);
                    }
                }
            }
            const bool hasConditions = t.contains("conditions") && t["conditions"].is_array() && !t["conditions"].empty();
            if (!t.contains("exitTime") && !hasConditions)
                Error(ptr, "a transition needs an \"exitTime\" or a condition; without either it would be taken at once");
            ctl.transitions.push_back(std::move(out));
        }
    }

    bool Condition(const json& c, const std::string& ptr, const AnimatorController& ctl, TransitionCondition& out) {
        static constexpr const char* kComparisons[] = {"equals", "notEquals", "greater", "less"};
        if (!c.is_object()) {
            Error(ptr, "must be an object with \"parameter\"");
            return false;
        }
        UnknownKeys(c, ptr, {"parameter", "equals", "notEquals", "greater", "less"}, "a condition");
        if (!c.contains("parameter") || !c["parameter"].is_string()) {
            Error(ptr + "/parameter", "missing, or not the name of a parameter");
            return false;
        }
        out.parameter = c["parameter"].get<std::string>();
        const AnimatorParameter* param = ctl.FindParameter(out.parameter);
        if (!param) {
            Error(ptr + "/parameter", "names no parameter: " + Quoted(out.parameter));
            return false;
        }
        std::vector<std::string> given;
        for (const char* k : kComparisons)
            if (c.contains(k)) given.push_back(k);
        if (param->type == ParameterType::Trigger) {
            for (const std::string& k : given)
                Error(ptr + "/" + k, "a trigger takes no comparison; the condition holds while it is set");
            out.mode = ConditionMode::If;
            return given.empty();
        }
        if (given.size() != 1) {
            Error(ptr, given.empty() ? std::string("a ") + ToString(param->type) + " condition needs a comparison"
                                     : "a condition takes one comparison; use two conditions for a range");
            return false;
        }
        const std::string& op = given[0];
        const json& v = c[op];
        const std::string vp = ptr + "/" + op;
        switch (param->type) {
            case ParameterType::Trigger: return false;
            case ParameterType::Bool:
                if (op != "equals") {
                    Error(vp, "a bool is compared with \"equals\": true or false");
                    return false;
                }
                if (!v.is_boolean()) {
                    Error(vp, "must be true or false");
                    return false;
                }
                out.mode = v.get<bool>() ? ConditionMode::If : ConditionMode::IfNot;
                return true;
            case ParameterType::Int:
                if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX) {
                    Error(vp, "must be a 32-bit whole number");
                    return false;
                }
                ParseName(op, 6, out.mode);  // the comparison keys are the modes' names
                out.threshold = static_cast<float>(v.get<int64_t>());
                return true;
            case ParameterType::Float:
                if (op != "greater" && op != "less") {
                    Error(vp, "a float is compared with \"greater\" or \"less\"");
                    return false;
                }
                if (!IsFiniteNumber(v)) {
                    Error(vp, "must be a number");
                    return false;
                }
                out.mode = op == "greater" ? ConditionMode::Greater : ConditionMode::Less;
                out.threshold = v.get<float>();
                return true;
        }
        return false;
    }

    std::string m_file;
    AssetErrors& m_errors;
    bool m_failed = false;
};

bool ControllerFileExists(const fs::path& assetsDir, const std::string& name) {
    std::error_code ec;
    return IsControllerName(name) && fs::is_regular_file(assetsDir / ControllerFile(name), ec);
}

// Whether `path` ("Lid/Hinge") names an object below `object` in a scene or prefab document.
bool DocumentHasPath(const json& object, const std::string& path) {
    const json* cur = &object;
    size_t start = 0;
    while (start < path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const json* next = nullptr;
        if (cur->contains("children") && (*cur)["children"].is_array())
            for (const json& child : (*cur)["children"])
                if (child.is_object() && child.contains("name") && child["name"] == part) {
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
    if (!IsObjectPath(name) || name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '/';
    });
}

std::string ControllerFile(const std::string& name) { return "controllers/" + name + ".json"; }

std::shared_ptr<const AnimatorController> ParseController(const json& doc, const std::string& name, const std::string& file,
                                                          AssetErrors& errors) {
    Parser parser(file, errors);
    return parser.Parse(doc, name);
}

std::shared_ptr<const AnimatorController> LoadController(const fs::path& assetsDir, const std::string& name, AssetErrors& errors) {
    if (!IsControllerName(name)) {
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
    if (auto it = m_checked.find(name); it != m_checked.end()) return it->second;
    auto controller = LoadController(m_assetsDir, name, errors);
    m_checked.emplace(name, controller);
    return controller;
}

void ControllerValidator::CheckDocument(const json& doc, const std::string& file, const ComponentRegistry& registry, AssetErrors& errors) {
    if (!doc.is_object()) return;  // the scene validator reports the shape
    if (doc.contains("objects")) {
        if (!doc["objects"].is_array()) return;
        for (size_t i = 0; i < doc["objects"].size(); ++i) CheckObject(doc["objects"][i], "/objects/" + std::to_string(i), file, registry, errors);
        return;
    }
    CheckObject(doc, "", file, registry, errors);
}

void ControllerValidator::CheckObject(const json& object, const std::string& pointer, const std::string& file,
                                      const ComponentRegistry& registry, AssetErrors& errors) {
    if (!object.is_object()) return;
    if (object.contains("components") && object["components"].is_array()) {
        const json& comps = object["components"];
        for (size_t c = 0; c < comps.size(); ++c) {
            const json& comp = comps[c];
            if (!comp.is_object() || !comp.contains("type") || comp["type"] != Animator::kTypeName) continue;
            const std::string cp = pointer + "/components/" + std::to_string(c);
            const json fields = comp.value("fields", json::object());
            if (!fields.is_object()) continue;  // the scene validator reports it
            if (!fields.contains("controller")) {
                errors.Add(file, cp, "an Animator needs a \"controller\"");
                continue;
            }
            if (!fields["controller"].is_string()) continue;  // the scene validator reports it
            const std::string name = fields["controller"].get<std::string>();
            const std::string fp = cp + "/fields/controller";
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
            std::set<std::string> reported;
            for (const AnimationClip& clip : controller->clips)
                for (const AnimationTrack& track : clip.tracks)
                    if (!DocumentHasPath(object, track.path) && reported.insert(track.path).second)
                        errors.Add(file, fp, who + Quoted(clip.name) + " animates " + Quoted(track.path) + ", which is not below this object");

            // The clip events go to this object's other components; probes tell which operations they have.
            std::vector<std::unique_ptr<Component>> receivers;
            bool allKnown = true;
            for (const json& other : comps) {
                if (!other.is_object() || !other.contains("type") || !other["type"].is_string() || other["type"] == Animator::kTypeName) continue;
                auto probe = registry.Create(other["type"].get<std::string>());
                if (probe) receivers.push_back(std::move(probe));
                else allKnown = false;  // an unknown type is reported by the scene validator
            }
            if (!allKnown) continue;
            for (const AnimationClip& clip : controller->clips)
                for (const AnimationEvent& e : clip.events) {
                    const bool received = std::any_of(receivers.begin(), receivers.end(), [&](const auto& r) { return r->HasOperation(e.operation); });
                    if (!received && reported.insert("#op:" + e.operation).second)
                        errors.Add(file, fp, who + Quoted(clip.name) + " calls " + Quoted(e.operation) + ", which no component of this object has");
                }
        }
    }
    if (object.contains("children") && object["children"].is_array())
        for (size_t i = 0; i < object["children"].size(); ++i)
            CheckObject(object["children"][i], pointer + "/children/" + std::to_string(i), file, registry, errors);
}

void ControllerValidator::CheckAll(AssetErrors& errors) {
    const fs::path dir = m_assetsDir / "controllers";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    std::vector<std::string> names;
    for (const auto& f : fs::recursive_directory_iterator(dir, ec)) {
        if (!f.is_regular_file() || f.path().extension() != ".json") continue;
        std::string name = fs::relative(f.path(), dir).generic_string();
        name.resize(name.size() - 5);
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!IsControllerName(name)) {
            errors.Add(ControllerFile(name), "", "the file name is not a controller name (letters, digits, '_', '-')");
            continue;
        }
        Check(name, errors);
    }
}

void ValidateSceneAnimators(const json& doc, const std::string& file, const fs::path& assetsDir, const ComponentRegistry& registry,
                            AssetErrors& errors) {
    ControllerValidator(assetsDir).CheckDocument(doc, file, registry, errors);
}
