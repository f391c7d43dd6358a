#pragma once
// Animation controllers from assets/controllers/<name>.json, for the Animator (platform/animator.h).
//
// A controller file:
//   { "parameters": [ { "name": "OPEN", "type": "trigger" },
//                     { "name": "Selected", "type": "bool", "default": false },
//                     { "name": "REACTIONINDEX", "type": "int", "default": 0 },
//                     { "name": "Blend", "type": "float", "default": 0.5 } ],
//     "defaultState": "Closed",
//     "states": [ { "name": "Closed", "clip": "LidShut" }, { "name": "Opening", "clip": "LidOpening" } ],
//     "clips": [ { "name": "LidOpening", "duration": 0.6, "loop": false,
//                  "tracks": [ { "path": "Lid", "property": "rotation",
//                                "keys": [ { "time": 0,   "value": [0, 0, 0], "easing": "ease-out" },
//                                          { "time": 0.6, "value": [110, 0, 0] } ] } ],
//                  "events": [ { "time": 0, "operation": "OnOpenStartAnimEvent" } ] } ],
//     "transitions": [ { "from": "Closed", "to": "Opening", "conditions": [ { "parameter": "OPEN" } ] },
//                      { "from": "Opening", "to": "Opened", "exitTime": 1 },
//                      { "from": "*", "to": "Happy", "conditions": [ { "parameter": "REACTIONINDEX", "equals": 1 } ] } ],
//     "comment": "free text for the designer" }
//
// - parameters: "type" is trigger, bool, int or float; "default" (not for triggers) is false / 0.
// - clips: "duration" in seconds (> 0); "loop" defaults to false.
//   tracks: "path" is an object below the animator's object ("Models", "Lid/Hinge"; "" or left out
//   is the object itself); "property" is position, rotation, scale (values [x, y, z]; rotation in
//   Euler degrees, slerped the short way, so neighbouring keys differ by less than 180°) or active
//   (values true / false, held until the next key). Keys are in time order within [0, duration];
//   each key's "easing" (linear, ease-in, ease-out, ease-in-out, step; default linear) shapes the
//   way to the next key. Before the first key and after the last the nearest key's value holds.
//   One track per object and property.
//   events: in time order within [0, duration] (a looping clip: below its duration); "operation"
//   is called on the components of the animator's object each time the clip passes that time.
// - states: each names its clip; "*" is not a state name.
// - transitions: "from" is a state or "*" (any state; never into the state that is current);
//   "exitTime" is the normalized time the state must have reached (1 = the end of its clip); every
//   condition must hold: a trigger is set ({ "parameter": "OPEN" }, reset when the transition is
//   taken); a bool "equals" true / false; an int "equals", "notEquals", "greater" or "less" a whole
//   number; a float is "greater" or "less" than a number. A transition needs an exit time or a
//   condition. Any-state transitions are checked first, then the current state's, in file order.
//
// Every problem is reported with the file, the JSON pointer and what is wrong:
//   controllers/lunch_box_lid.json: /transitions/0/to: names no state: "Openning"
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "content/asset_errors.h"
#include "platform/animation_controller.h"
#include "platform/animator.h"

class ComponentRegistry;

// Adds the Animator to the registry of scene component types.
void RegisterAnimatorComponents(ComponentRegistry& r);

// Whether `name` may name a controller: letters, digits, '_', '-' and '/' between folder names.
bool IsControllerName(const std::string& name);
// "controllers/<name>.json", relative to the assets directory.
std::string ControllerFile(const std::string& name);

// Turns a controller document into a controller; nullptr, with every problem in `errors`, when it
// is broken. `file` is the name errors carry.
std::shared_ptr<const AnimatorController> ParseController(const nlohmann::json& doc, const std::string& name, const std::string& file,
                                                          AssetErrors& errors);
// Reads and parses assets/controllers/<name>.json.
std::shared_ptr<const AnimatorController> LoadController(const std::filesystem::path& assetsDir, const std::string& name,
                                                         AssetErrors& errors);
// Checks assets/controllers/<name>.json; false, with every problem in `errors`, when it is broken.
bool ValidateControllerFile(const std::filesystem::path& assetsDir, const std::string& name, AssetErrors& errors);

// The loader the engine's animators use: loads each controller once and shares it; a broken or
// missing controller is logged as an error once and plays as none.
Animator::Loader MakeControllerLoader(std::filesystem::path assetsDir);
inline void InstallControllerLoader(const std::filesystem::path& assetsDir) {
    Animator::SetControllerLoader(MakeControllerLoader(assetsDir));
}

// Checks the animators of scene and prefab documents against their controllers. Each controller
// file is checked once per validator, so listing all assets reports a broken controller once.
class ControllerValidator {
public:
    explicit ControllerValidator(std::filesystem::path assetsDir) : m_assetsDir(std::move(assetsDir)) {}

    // The controller, or nullptr when it is missing or broken (its problems are reported the
    // first time only).
    std::shared_ptr<const AnimatorController> Check(const std::string& name, AssetErrors& errors);

    // Every Animator in a scene ({"objects": [...]}) or prefab (one object) document: it names a
    // controller that exists and is sound, every track path of that controller is an object below
    // the animator's object, and every clip event names an operation of a component on that object.
    // Problems are reported at the Animator's "controller" field.
    void CheckDocument(const nlohmann::json& doc, const std::string& file, const ComponentRegistry& registry, AssetErrors& errors);

    // Every file under assets/controllers, whether or not anything uses it yet.
    void CheckAll(AssetErrors& errors);

private:
    void CheckObject(const nlohmann::json& object, const std::string& pointer, const std::string& file, const ComponentRegistry& registry,
                     AssetErrors& errors);

    std::filesystem::path m_assetsDir;
    std::map<std::string, std::shared_ptr<const AnimatorController>> m_checked;
};

// One-shot form of ControllerValidator::CheckDocument, for a scene or prefab builder.
void ValidateSceneAnimators(const nlohmann::json& doc, const std::string& file, const std::filesystem::path& assetsDir,
                            const ComponentRegistry& registry, AssetErrors& errors);
