#pragma once
// Scene files (assets/scenes/*.json) into object trees.
//
//   { "name": "Bootstrap",
//     "objects": [ { "name": "Managers", "active": true, "tag": "Untagged", "layer": "Default",
//                    "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//                    "components": [ { "type": "GameManager", "fields": { ... } } ],
//                    "children": [ ... ] } ] }
//
// Rotations are Euler angles in degrees. Object references in fields are paths from the scene's
// roots ("Screens/WinScreen").
#include <filesystem>

#include "content/asset_errors.h"
#include "content/component_registry.h"
#include "platform/scene.h"

#include <nlohmann/json.hpp>

// Checks a scene document without building anything; every problem goes into `errors`.
void ValidateScene(const nlohmann::json& doc, const std::string& file, const ComponentRegistry& registry, AssetErrors& errors);

// Builds a validated document into `scene` (dormant until the scene manager activates it).
void BuildScene(const nlohmann::json& doc, const std::string& file, const ComponentRegistry& registry, Scene& scene);

// The builder the scene manager calls: reads entry.path under assetsDir, validates, builds.
// Throws AssetLoadError (nothing is built) when the file is broken.
SceneManager::Builder MakeSceneBuilder(std::filesystem::path assetsDir, const ComponentRegistry& registry);
