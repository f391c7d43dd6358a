#pragma once
// Scenes and their loading: a build list (0 bootstrap, 1..10 day scenes), asynchronous single loads
// by build index, additive loads and unloads by name, and objects that survive loads.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_object.h"

struct BuildEntry {
    int index = 0;
    std::string name;
    std::string path;  // relative to the assets directory; never taken from outside input
};

class Scene {
public:
    Scene(std::string name, int buildIndex) : m_name(std::move(name)), m_buildIndex(buildIndex) {}
    ~Scene();

    const std::string& name() const { return m_name; }
    int buildIndex() const { return m_buildIndex; }
    bool isLoaded() const { return m_loaded; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return m_roots; }

    // Objects created in a scene that is still being built stay dormant: no hook runs until the
    // whole scene is built and activated, so that references between its objects are all set.
    GameObject& CreateRoot(std::string name);
    GameObject* Find(std::string_view path) const;  // "Root/Child/Grandchild"

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Engine;
    void Activate();

    std::string m_name;
    int m_buildIndex;
    bool m_loaded = false;
    std::vector<std::unique_ptr<GameObject>> m_roots;
};

class AsyncOperation {
public:
    enum class Kind { LoadSingle, LoadAdditive, Unload };
    Kind kind;
    int buildIndex;
    std::string sceneName;
    bool isDone = false;
    // Set by the caller after starting the operation; runs once when it completes.
    std::function<void(AsyncOperation&)> completed;

private:
    friend class SceneManager;
    int64_t startFrame = 0;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&, const BuildEntry&)>;

    void SetBuildList(std::vector<BuildEntry> list) { m_buildList = std::move(list); }
    const std::vector<BuildEntry>& buildList() const { return m_buildList; }
    const BuildEntry* FindEntry(int index) const;
    const BuildEntry* FindEntry(std::string_view name) const;
    void SetBuilder(Builder builder) { m_builder = std::move(builder); }

    // What a scene's build can do before its load without making a single object (reading its
    // files and laying out what it will make), so that no frame does the whole of a load: each call
    // of a step does one part and answers whether the preparation is done. The builder uses what
    // was prepared and does the rest itself.
    using PrepareStep = std::function<bool()>;
    using Preparer = std::function<PrepareStep(const BuildEntry&)>;
    void SetPreparer(Preparer preparer) { m_preparer = std::move(preparer); }
    // Prepares the scene `index` will name, a step on each frame from the next one on; the index
    // is asked for then, once the frame that asks has run. A load of another scene, or none, only
    // leaves the work unused. Nothing the game sees changes.
    void Prepare(std::function<int()> index);

    // Synchronous load used once at boot.
    Scene& LoadImmediate(int buildIndex);
    // Returns nullptr (with a warning) when the scene is not in the build list.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAdditiveAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

    Scene* activeScene() const { return m_active; }
    Scene& persistentScene() { return *m_persistent; }
    std::vector<Scene*> loadedScenes() const;  // persistent scene last
    Scene* FindScene(std::string_view name) const;
    // The first failure to build a scene (the builder's exception): the scene was loaded empty,
    // which no player can play on. The application ends the run on it.
    std::exception_ptr buildFailure() const { return m_buildFailure; }

private:
    friend class Engine;
    SceneManager();
    void Process(int64_t frame);  // completes operations started on earlier frames
    void StepPreparation();
    void DestroyAll();
    std::unique_ptr<Scene> Build(const BuildEntry& entry);
    std::shared_ptr<AsyncOperation> Queue(AsyncOperation::Kind kind, const BuildEntry& entry, const char* traceWhat);
    void UnloadScene(Scene& scene);

    std::vector<BuildEntry> m_buildList;
    Builder m_builder;
    Preparer m_preparer;
    std::function<int()> m_prepareIndex;  // asked on the next frame
    PrepareStep m_prepareStep;  // the preparation under way
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::unique_ptr<Scene> m_persistent;
    Scene* m_active = nullptr;
    std::vector<std::shared_ptr<AsyncOperation>> m_pending;
    int64_t m_frame = 0;
    std::exception_ptr m_buildFailure;
};
