#pragma once
// Scene and prefab files into object trees.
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
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "content/asset_errors.h"
#include "content/component_registry.h"
#include "content/scene_doc.h"
#include "platform/prefab.h"
#include "platform/scene.h"

struct BuildContext {
    const ComponentRegistry& registry;
    std::function<bool(const std::string&)> prefabExists;  // PrefabRef names; null accepts any
};

// Checks a document without building anything; every problem goes into `errors`.
void ValidateScene(const nlohmann::json& doc, const std::string& file, const BuildContext& ctx, AssetErrors& errors);
void ValidatePrefab(const nlohmann::json& doc, const std::string& file, const BuildContext& ctx, AssetErrors& errors);

// Builds a validated document: a scene's objects into `scene` (dormant until the scene manager
// activates it); a prefab as a new object under `parent` or as a root of `scene`. The prefab's
// components wake only once the whole tree is built and its references are set.
void BuildScene(const nlohmann::json& doc, const BuildContext& ctx, Scene& scene);
// Builds objects made in code (a day's) the same way, straight from their typed tree.
void BuildScene(const scene_doc::SceneNodes& nodes, const BuildContext& ctx, Scene& scene);
GameObject& BuildPrefab(const nlohmann::json& doc, const BuildContext& ctx, Scene& scene, GameObject* parent, const glm::vec3& position,
                        const glm::quat& rotation);

// The builders the engine calls. Files are read under assetsDir, validated, then built; a broken
// file throws AssetLoadError and nothing is built. Scene files that were validated at launch are
// not validated again at every load. Prefab documents are cached after first use.
enum class SceneFiles { Unchecked, Validated };
SceneManager::Builder MakeSceneBuilder(std::filesystem::path assetsDir, const ComponentRegistry& registry,
                                       SceneFiles files = SceneFiles::Unchecked);
// The same builder with its preparer: a day is read and laid out a step a frame ahead of its load
// (see SceneManager::Prepare), and the load makes its objects from what was prepared.
struct SceneBuilders {
    SceneManager::Builder build;
    SceneManager::Preparer prepare;
};
SceneBuilders MakeSceneBuilders(std::filesystem::path assetsDir, const ComponentRegistry& registry,
                                SceneFiles files = SceneFiles::Unchecked);
Prefabs::Builder MakePrefabBuilder(std::filesystem::path assetsDir, const ComponentRegistry& registry);

// Whether assets/prefabs/<name>.json exists (no path may leave the prefab folder).
bool PrefabFileExists(const std::filesystem::path& assetsDir, const std::string& name);
std::string PrefabFile(const std::string& name);
