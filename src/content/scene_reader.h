#pragma once
// Scene and prefab files read into typed object trees (content/scene_doc.h), the trees the scene
// builder makes objects from.
//
// A scene file (assets/scenes/*.json):
//   { "name": "Bootstrap",
//     "objects": [ { "name": "Managers", "active": true, "tag": "Untagged", "layer": "Default",
//                    "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//                    "components": [ { "type": "GameManager", "enabled": true, "fields": { ... } } ],
//                    "children": [ ... ] } ] }
// A prefab file (assets/prefabs/**.json) is one such object: { "name": ..., "components": ..., ... }.
//
// Rotations are Euler angles in degrees. References to objects and components in fields are
// paths: in a scene from its roots ("Screens/WinScreen"), in a prefab from the prefab's root
// ("Lid/LidBody"; "." is the root itself).
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/asset_errors.h"
#include "content/component_registry.h"
#include "content/scene_doc.h"

struct BuildContext {
    const ComponentRegistry& registry;
    std::function<bool(const std::string&)> prefabExists;  // PrefabRef names; null accepts any
};

// Reads a document through the asset reader; every problem goes into `errors`, with the file and
// the JSON pointer, and nothing is returned when there is one. With `fields` each component's type
// and fields are checked too (types, ranges, names, references, prefabs); without, the objects'
// own keys only, and the fields are taken as written, to be checked by the build (files that were
// validated already).
std::optional<scene_doc::SceneNodes> ReadSceneNodes(const nlohmann::json& doc, const std::string& file, const BuildContext* fields,
                                                    AssetErrors& errors);
std::optional<scene_doc::Node> ReadPrefabNode(const nlohmann::json& doc, const std::string& file, const BuildContext* fields,
                                              AssetErrors& errors);

// Checks a document without building anything; every problem goes into `errors`.
void ValidateScene(const nlohmann::json& doc, const std::string& file, const BuildContext& ctx, AssetErrors& errors);
void ValidatePrefab(const nlohmann::json& doc, const std::string& file, const BuildContext& ctx, AssetErrors& errors);
