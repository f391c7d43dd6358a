#pragma once
// The engine: owns the scenes and their objects, runs the frame loop, the routines and the
// deferred destruction, and holds the services that components reach (store, random, time).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/scene.h"

class KeyValueStore;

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
    void RunFrames(int count, double dt = 1.0 / 60.0);

    // --- objects ---
    GameObject& CreateObject(std::string name);  // a root of the active scene
    void Destroy(GameObject& object);             // deferred to the end of the frame
    void Destroy(Component& component);
    void DontDestroyOnLoad(GameObject& object);
    // Runs the destruction hooks of a whole tree now (it stays allocated with its owner). For
    // throwing away trees that were built but never used, outside the frame's iterations.
    void DestroyImmediate(GameObject& object) {
        DestroyNow(object);
        CompactRegistry();
    }
    template <class T>
    T* FindObjectOfType() const {  // first active, enabled component of T in creation order
        for (Component* c : m_components)
            if (!c->m_destroyPending && c->isActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : m_components)
            if (!c->m_destroyPending && c->isActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    SceneManager& scenes() { return m_scenes; }

    // --- services ---
    void SetStore(std::unique_ptr<KeyValueStore> store);
    KeyValueStore& store();
    Random& random() { return m_random; }

    // Hooks of the layers below the game (input devices, physics world); run inside Frame().
    std::function<void()> onPollInput;               // after Input::Poll, before scene loads
    std::function<void(double step)> onSimulate;     // after every OnPhysicsStep, before triggers
    std::function<void()> onDispatchTriggers;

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

    void Register(Component& c);
    void QueueFirstFrame(Component& c) { m_firstFrameQueue.push_back(&c); }
    void ResumeRoutine(size_t index);
    void RunFirstFrames();
    void RunRoutines();
    void SweepDestroyed();
    void DestroyNow(GameObject& object);   // during scene unloads and sweeps
    void FinishComponent(Component& c);    // OnDeactivate/OnDestroy; frees nothing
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

template <class F>
void Engine::Guard(const Component& c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(std::string(typeid(e).name()) + ": " + e.what(), "in " + c.TraceName() + " (" + c.TypeName() + ")");
    } catch (...) {
        Log::Exception("unknown exception", "in " + c.TraceName() + " (" + c.TypeName() + ")");
    }
}
