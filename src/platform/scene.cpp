/*
 * Keeps the loaded scenes with their root objects and carries out loads and unloads. An async
 * request is stamped with the current frame and queued; Process completes it on a later frame by
 * building or unloading the scene, then marks it done and calls its callback. LoadImmediate does
 * the same work at once, outside the queue. Frames that complete nothing advance a preparation by
 * one step instead. The persistent scene is held apart from m_scenes, so a single load leaves it
 * alone.
 */
#include "platform/scene.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/trace.h"

Scene::~Scene() = default;

GameObject& Scene::CreateRoot(std::string name) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject& ref = *obj;
    ref.m_scene = this;
    m_roots.push_back(std::move(obj));
    // While a scene is still being built its roots wait for Activate, so hooks don't run on a
    // half-made hierarchy.
    if (m_loaded) ref.PropagateActive(true);
    return ref;
}

GameObject* Scene::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& r : m_roots) {
        if (r->name != head || r->m_destroyPending) continue;
        if (slash == std::string_view::npos) return r.get();
        // Root names may repeat: for "a/b", a root "a" without a child "b" is passed over and the
        // next "a" is tried.
        if (GameObject* found = r->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Scene::Activate() {
    // Set before the walk, so a root that a hook creates, which the snapshot lacks, is activated
    // by CreateRoot.
    m_loaded = true;
    // Creation hooks may move roots away (objects that survive loads), so walk a snapshot.
    std::vector<Ref<GameObject>> roots;
    for (const auto& r : m_roots) roots.emplace_back(r.get());
    for (const Ref<GameObject>& ref : roots) {
        GameObject* r = ref.Get();
        // An earlier root's hooks may have destroyed this one, switched it off or already
        // activated it, so its state is tested only when its turn comes.
        if (r && r->m_activeSelf && !r->m_activeInHierarchy && !r->m_destroyPending && r->ParentActive()) r->PropagateActive(true);
    }
}

SceneManager::SceneManager() : m_persistent(std::make_unique<Scene>("DontDestroyOnLoad", -1)) { m_persistent->m_loaded = true; }

const BuildEntry* SceneManager::FindEntry(int index) const {
    for (const BuildEntry& e : m_buildList)
        if (e.index == index) return &e;
    return nullptr;
}

const BuildEntry* SceneManager::FindEntry(std::string_view name) const {
    for (const BuildEntry& e : m_buildList)
        if (e.name == name) return &e;
    return nullptr;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : m_scenes) out.push_back(s.get());
    out.push_back(m_persistent.get());
    return out;
}

Scene* SceneManager::FindScene(std::string_view name) const {
    for (const auto& s : m_scenes)
        if (s->name() == name) return s.get();
    return nullptr;
}

std::unique_ptr<Scene> SceneManager::Build(const BuildEntry& entry) {
    // What is left of a preparation is the builder's to finish, or to leave.
    m_prepareIndex = nullptr;
    m_prepareStep = nullptr;
    auto scene = std::make_unique<Scene>(entry.name, entry.index);
    if (m_builder) {
        try {
            m_builder(*scene, entry);
        } catch (const std::exception& e) {
            // Nothing half-built stays behind: the scene loads empty and says why.
            Log::Error("Scene \"" + entry.name + "\" could not be built: " + e.what());
            // Only the first failure is kept; later ones are just logged.
            if (!m_buildFailure) m_buildFailure = std::current_exception();
            Engine& engine = Engine::Get();
            for (size_t i = 0; i < scene->m_roots.size(); ++i) engine.DestroyImmediate(*scene->m_roots[i]);
            scene = std::make_unique<Scene>(entry.name, entry.index);
        }
    }
    return scene;
}

Scene& SceneManager::LoadImmediate(int buildIndex) {
    const BuildEntry* entry = FindEntry(buildIndex);
    // An index outside the build list still loads: 7 becomes a scene named "Scene7" with index 7.
    BuildEntry fallback{buildIndex, "Scene" + std::to_string(buildIndex), ""};
    if (!entry) entry = &fallback;
    Trace::SceneLine("load started", entry->name, entry->index);
    m_scenes.push_back(Build(*entry));
    Scene& scene = *m_scenes.back();
    // Made active before its hooks run, so they already see it as the active scene. Scenes loaded
    // earlier stay loaded.
    m_active = &scene;
    scene.Activate();
    Trace::SceneLine("load completed", entry->name, entry->index);
    return scene;
}

std::shared_ptr<AsyncOperation> SceneManager::Queue(AsyncOperation::Kind kind, const BuildEntry& entry, const char* traceWhat) {
    auto op = std::make_shared<AsyncOperation>();
    op->kind = kind;
    op->buildIndex = entry.index;
    op->sceneName = entry.name;
    // m_frame is the frame last given to Process, so an operation queued during frame 10 completes
    // in frame 11 at the earliest.
    op->startFrame = m_frame;
    m_pending.push_back(op);
    Trace::SceneLine(traceWhat, entry.name, entry.index);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    const BuildEntry* entry = FindEntry(buildIndex);
    // Process looks the entry up again by index and uses it unchecked, so only listed scenes are
    // queued and the list must still hold them when the operation completes.
    if (!entry) {
        Log::Warning("Scene with build index " + std::to_string(buildIndex) + " is not in the build list");
        return nullptr;
    }
    return Queue(AsyncOperation::Kind::LoadSingle, *entry, "load started");
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAdditiveAsync(std::string_view name) {
    const BuildEntry* entry = FindEntry(name);
    if (!entry) {
        Log::Warning("Scene \"" + std::string(name) + "\" is not in the build list; not loaded");
        return nullptr;
    }
    return Queue(AsyncOperation::Kind::LoadAdditive, *entry, "additive load started");
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    const BuildEntry* entry = FindEntry(name);
    // A scene whose load is still queued does not count as loaded, so its unload is refused.
    if (!entry || !FindScene(name)) {
        Log::Warning("Scene \"" + std::string(name) + "\" is not loaded; not unloaded");
        return nullptr;
    }
    return Queue(AsyncOperation::Kind::Unload, *entry, "unload started");
}

void SceneManager::UnloadScene(Scene& scene) {
    Engine& engine = Engine::Get();
    for (size_t i = 0; i < scene.m_roots.size(); ++i) engine.DestroyNow(*scene.m_roots[i]);
    engine.CompactRegistry();  // before the objects are freed with their scene
    scene.m_loaded = false;
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    // Cleared before the erase frees the scene, so m_active never dangles; the first remaining
    // scene then takes over. The caller's reference is dead after the erase.
    if (m_active == &scene) m_active = nullptr;
    if (it != m_scenes.end()) m_scenes.erase(it);
    if (!m_active && !m_scenes.empty()) m_active = m_scenes.front().get();
}

void SceneManager::Prepare(std::function<int()> index) {
    if (!m_preparer) return;
    // The index is worked out at the next step, not here, and a new request replaces any
    // preparation under way.
    m_prepareIndex = std::move(index);
    m_prepareStep = nullptr;
}

void SceneManager::StepPreparation() {
    if (m_prepareIndex) {
        const BuildEntry* entry = FindEntry(m_prepareIndex());
        m_prepareIndex = nullptr;
        // The first step runs in this same call. An index that is not in the build list drops the
        // preparation.
        if (entry) m_prepareStep = m_preparer(*entry);
    }
    if (m_prepareStep) {
        // A step that fails leaves the whole build to the load, which then reports the problem.
        bool done = true;
        try {
            done = m_prepareStep();
        } catch (const std::exception&) {}
        // When a step throws, the assignment never happens and done keeps its initial true, so the
        // preparation ends here.
        if (done) m_prepareStep = nullptr;
    }
}

void SceneManager::Process(int64_t frame) {
    m_frame = frame;
    if (m_pending.empty()) return StepPreparation();
    // Operations complete on a frame after the one that started them, in the order started.
    std::vector<std::shared_ptr<AsyncOperation>> ready;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if ((*it)->startFrame < frame) {
            // Due operations leave m_pending before any of them runs, so hooks and callbacks can
            // queue new ones without disturbing this loop.
            ready.push_back(*it);
            it = m_pending.erase(it);
        } else ++it;
    }
    // A frame that completes a load does only that; the others take a step of a preparation.
    if (ready.empty()) StepPreparation();
    for (const auto& op : ready) {
        const BuildEntry* entry = FindEntry(op->buildIndex);
        switch (op->kind) {
            case AsyncOperation::Kind::LoadSingle: {
                while (!m_scenes.empty()) UnloadScene(*m_scenes.back());
                // The old scenes are gone before the build starts, so the new scene's builder and
                // hooks do not find them loaded.
                m_scenes.push_back(Build(*entry));
                m_active = m_scenes.back().get();
                m_active->Activate();
                Trace::SceneLine("load completed", entry->name, entry->index);
                break;
            }
            case AsyncOperation::Kind::LoadAdditive: {
                // Unlike a single load, this leaves m_active as it was.
                m_scenes.push_back(Build(*entry));
                m_scenes.back()->Activate();
                Trace::SceneLine("additive load completed", entry->name, entry->index);
                break;
            }
            case AsyncOperation::Kind::Unload: {
                // An earlier operation may have removed the scene since the request; the unload
                // then has nothing to do but still completes.
                if (Scene* s = FindScene(op->sceneName)) UnloadScene(*s);
                Trace::SceneLine("unload completed", entry->name, entry->index);
                break;
            }
        }
        // Set before the callback, which therefore sees a finished operation and, after a load, an
        // activated scene.
        op->isDone = true;
        if (op->completed) op->completed(*op);
    }
}

void SceneManager::DestroyAll() {
    // Queued operations are dropped: they are never marked done and their callbacks do not run.
    m_pending.clear();
    while (!m_scenes.empty()) UnloadScene(*m_scenes.back());
    Engine& engine = Engine::Get();
    for (size_t i = 0; i < m_persistent->m_roots.size(); ++i) engine.DestroyNow(*m_persistent->m_roots[i]);
    // As in UnloadScene, the registry is compacted before the objects are freed, here by clearing
    // the roots. The persistent scene itself stays and can take new roots.
    engine.CompactRegistry();
    m_persistent->m_roots.clear();
}
