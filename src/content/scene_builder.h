#pragma once
// Object trees into game objects: a scene's roots, a prefab's copy. The trees come from scene and
// prefab files (content/scene_reader.h) or are made in code (a day's, a food's template); either
// way each component's fields are set through its own field visit, and references between the
// objects of one tree are paths, set once the whole tree exists.
#include <filesystem>
#include <functional>
#include <string>

#include "content/asset_errors.h"
#include "content/component_registry.h"
#include "content/scene_doc.h"
#include "content/scene_reader.h"
#include "platform/prefab.h"
#include "platform/scene.h"

// Builds a tree's objects into `scene` (dormant until the scene manager activates it); a prefab as
// a new object under `parent` or as a root of `scene`, whose components wake only once the whole
// tree is built and its references are set. A tree that does not build throws AssetLoadError
// naming the scene (or the prefab) and the pointer of what is wrong.
void BuildScene(const scene_doc::SceneNodes& nodes, const BuildContext& ctx, Scene& scene);
GameObject& BuildPrefab(const scene_doc::Node& prefab, const BuildContext& ctx, Scene& scene, GameObject* parent, const glm::vec3& position,
                        const glm::quat& rotation);

// The builders the engine calls. Files are read under assetsDir, validated, then built; a broken
// file throws AssetLoadError and nothing is built. Scene files that were validated at launch are
// not validated again at every load. Prefabs are read (and checked) once, at their first use.
enum class SceneFiles { Unchecked, Validated };
SceneManager::Builder MakeSceneBuilder(std::filesystem::path assetsDir, const ComponentRegistry& registry,
                                       SceneFiles files = SceneFiles::Unchecked);
// Trees of validated scene files kept between launches (see scene_doc::SaveTree), so that a launch
// builds the bootstrap without reading its file again: `key` names the assets (their stamp, which
// also names the build); `take` gives what an earlier launch kept under a name (empty when nothing)
// and `keep` stores it. Without them every launch reads its scene files.
struct KeptTrees {
    std::string key;
    std::function<std::string(const std::string& name)> take;
    std::function<void(const std::string& name, const std::string& bytes)> keep;
};
// The same builder with its preparer: a day is read and laid out a step a frame ahead of its load
// (see SceneManager::Prepare), and the load makes its objects from what was prepared.
struct SceneBuilders {
    SceneManager::Builder build;
    SceneManager::Preparer prepare;
};
SceneBuilders MakeSceneBuilders(std::filesystem::path assetsDir, const ComponentRegistry& registry,
                                SceneFiles files = SceneFiles::Unchecked, KeptTrees kept = {});
Prefabs::Builder MakePrefabBuilder(std::filesystem::path assetsDir, const ComponentRegistry& registry);

// Whether assets/prefabs/<name>.json exists (no path may leave the prefab folder).
bool PrefabFileExists(const std::filesystem::path& assetsDir, const std::string& name);
std::string PrefabFile(const std::string& name);
