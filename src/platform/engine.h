#pragma once
// The engine: owns the scenes and their objects, runs the frame loop, the routines and the
// deferred destruction, and holds the services that components reach (store, random, time).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/game_object.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/step_system.h"

class KeyValueStore;

// The frame time of every run that does not follow a clock: headless, offscreen, tests.
inline constexpr double kHeadlessFrameTime = 1.0 / 60.0;

struct EngineConfig {
    double physicsStep = 0.02;
    double maxFrameTime = 0.1;  // a stall must not explode the physics
    uint32_t seed = 1;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine; there is one at a time.
    static Engine& Get();
    static Engine* TryGet();

    // --- time ---
    double time() const { return m_time; }
    double deltaTime() const { return m_deltaTime; }
    double fixedDeltaTime() const { return m_config.physicsStep; }
    int64_t frameCount() const { return m_frame; }
    bool inPhysicsStep() const { return m_inPhysicsStep; }

    // Runs one frame of `dt` seconds (clamped to maxFrameTime).
    void Frame(double dt);
    void RunFrames(int count, double dt = kHeadlessFrameTime);

    // --- objects ---
    GameObject& CreateObject(std::string name);  // a root of the active scene
    void Destroy(GameObject& object);  // deferred to the end of the frame
    void Destroy(Component& component);
    void DontDestroyOnLoad(GameObject& object);
    // Runs the destruction hooks of a whole tree now (it stays allocated with its owner). For
    // throwing away trees that were built but never used, outside the frame's iterations.
    void DestroyImmediate(GameObject& object) {
        DestroyNow(object);
        CompactRegistry();
    }
    // Found through an index by type kept up to date as components come and go, so a look-up
    // costs the matches, not the registry.
    template <class T>
    T* FindObjectOfType() const {  // first active, enabled component of T in creation order
        const std::vector<Component*>& found = IndexOf<T>();
        return found.empty() ? nullptr : Cast<T>(found.front());
    }
    template <class T, class Pred>
    T* FindObjectOfType(Pred&& accepts) const {  // the first of those that `accepts` takes
        for (Component* c : IndexOf<T>())
            if (accepts(*Cast<T>(c))) return Cast<T>(c);
        return nullptr;
    }
    template <class T, class F>
    void ForEachObjectOfType(F&& f) const {  // those FindObjectsOfType gives, without a list; `f` must not add or remove any
        for (Component* c : IndexOf<T>()) f(*Cast<T>(c));
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        const std::vector<Component*>& found = IndexOf<T>();
        std::vector<T*> out;
        out.reserve(found.size());
        for (Component* c : found) out.push_back(Cast<T>(c));
        return out;
    }

    SceneManager& scenes() { return m_scenes; }

    // --- services ---
    void SetStore(std::unique_ptr<KeyValueStore> store);
    KeyValueStore& store();
    Random& random() { return m_random; }

    // The layers below the game that take part in the physics step, in registration order.
    void AddStepSystem(StepSystem& system);
    void RemoveStepSystem(StepSystem& system);

    // --- routines ---
    void StartRoutine(Component& owner, Routine routine);
    void StopRoutines(const GameObject& object);
    void StopRoutines(const Component& owner);
    size_t PendingRoutineCount() const;

    void Quit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

    // Runs a component hook, turning an escaping exception into a logged exception.
    template <class F>
    static void Guard(const Component& c, F&& f);

private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;

    struct RoutineEntry {
        Routine::Handle handle;
        Component* owner;
        int64_t waitFrame;  // frame in which it last suspended
        bool running = false;
        bool stopped = false;
    };

    // Components of the types asked for, each list in creation order: kept up to date by
    // Reindex whenever a component's enabled flag, its object's activity or its destruction changes.
    struct TypeIndex {
        bool (*matches)(const Component&) = nullptr;
        std::vector<Component*> members;
    };
    struct TypeSlots {
        uint32_t version = 0;
        std::vector<uint32_t> slots;  // the TypeIndex slots this dynamic type belongs to
    };
    // The active components that override one frame hook, in creation order.
    struct HookList {
        std::vector<Component*> members;
        uint64_t version = 0;  // bumped by every change, so a running pass can find its place again
    };

    static uint32_t NextTypeSlot();
    template <class T>
    static uint32_t TypeSlot() {
        static const uint32_t slot = NextTypeSlot();
        return slot;
    }
    template <class T>
    static T* Cast(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
        else return dynamic_cast<T*>(c);
    }
    template <class T>
    const std::vector<Component*>& IndexOf() const {
        const uint32_t slot = TypeSlot<T>();
        if (slot < m_typeIndex.size() && m_typeIndex[slot]) return m_typeIndex[slot]->members;
        return BuildIndex(slot, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    }
    const std::vector<Component*>& BuildIndex(uint32_t slot, bool (*matches)(const Component&)) const;
    const std::vector<uint32_t>& SlotsOf(Component& c) const;
    static std::vector<Component*>::iterator OrderedPlace(std::vector<Component*>& list, const Component& c);
    static void InsertOrdered(std::vector<Component*>& list, Component& c);
    static void EraseOrdered(std::vector<Component*>& list, const Component& c);
    void Reindex(Component& c);  // after a change that may show or hide c to look-ups
    void SetComponentActive(Component& c, bool active);  // m_active, and the hook lists with it
    void RunHook(HookList& list, void (Component::*hook)());

    void Register(Component& c);
    void QueueFirstFrame(Component& c) { m_firstFrameQueue.push_back(&c); }
    void ResumeRoutine(size_t index);
    void RunFirstFrames();
    void RunRoutines();
    void SweepDestroyed();
    void DestroyNow(GameObject& object);  // during scene unloads and sweeps
    void FinishComponent(Component& c);  // OnDeactivate/OnDestroy; frees nothing
    void CompactRegistry();

    EngineConfig m_config;
    double m_time = 0.0;
    double m_deltaTime = 0.0;
    double m_physicsAccumulator = 0.0;
    int64_t m_frame = 0;
    bool m_inPhysicsStep = false;
    bool m_quitRequested = false;

    SceneManager m_scenes;
    std::unique_ptr<KeyValueStore> m_store;
    Random m_random;

    std::vector<Component*> m_components;  // creation order; dead entries are compacted out
    uint64_t m_nextSerial = 1;
    mutable std::vector<std::unique_ptr<TypeIndex>> m_typeIndex;  // by TypeSlot
    mutable std::unordered_map<std::type_index, TypeSlots> m_typeSlots;
    mutable uint32_t m_typeIndexVersion = 1;
    HookList m_frameHooks, m_physicsHooks, m_lateHooks;
    std::vector<StepSystem*> m_stepSystems;
    std::vector<StepSystem*> m_stepPass;  // the copy one pass of the physics step walks
    std::vector<Component*> m_firstFrameQueue;
    std::vector<Ref<GameObject>> m_destroyQueue;
    std::vector<Ref<Component>> m_componentDestroyQueue;
    bool m_registryDirty = false;
    std::vector<RoutineEntry> m_routines;
    bool m_tearingDown = false;
};

#include <exception>
#include <typeinfo>

#include "platform/log.h"

// The type's name as written in the code ("StorageError"), not the compiler's mangled form.
std::string ReadableTypeName(const std::type_info& type);

template <class F>
void Engine::Guard(const Component& c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(ReadableTypeName(typeid(e)) + ": " + e.what(), "in " + c.TraceName() + " (" + c.TypeName() + ")");
    } catch (...) { Log::Exception("unknown exception", "in " + c.TraceName() + " (" + c.TypeName() + ")"); }
}
