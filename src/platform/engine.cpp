#include "platform/engine.h"

#include <cxxabi.h>
#include <cstdlib>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/input.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/trace.h"

namespace {
Engine* g_engine = nullptr;
// Deadlines are compared with a little slack so that 0.1 s after t = 0.05 is t = 0.15 exactly,
// whatever the rounding of the frame times that led there.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

double RoutineClockNow() { return g_engine ? g_engine->time() : 0.0; }

Engine::Engine(EngineConfig config) : m_config(config), m_random(config.seed) {
    // Throws before g_engine is touched. The destructor of an object whose constructor threw does
    // not run, so the first engine stays registered.
    if (g_engine) throw std::logic_error("only one Engine may exist at a time");
    g_engine = this;
    Input::Reset();
    Trace::SetClock(0, 0.0);
}

Engine::~Engine() {
    m_tearingDown = true;
    m_scenes.DestroyAll();
    for (RoutineEntry& r : m_routines)
        if (r.handle) r.handle.destroy();
    m_routines.clear();
    if (m_store) {
        try {
            m_store->FlushAndWait();
        } catch (const std::exception& e) { Log::Error(std::string("Could not save progress on exit: ") + e.what()); }
    }
    g_engine = nullptr;
}

Engine& Engine::Get() {
    if (!g_engine) throw std::logic_error("no Engine is running");
    return *g_engine;
}

Engine* Engine::TryGet() { return g_engine; }

void Engine::SetStore(std::unique_ptr<KeyValueStore> store) { m_store = std::move(store); }

KeyValueStore& Engine::store() {
    if (!m_store) throw std::logic_error("no key-value store installed");
    return *m_store;
}

// --- objects ------------------------------------------------------------------------------------

GameObject& Engine::CreateObject(std::string name) {
    // With no active scene the object becomes a root of the persistent scene.
    Scene* scene = m_scenes.activeScene();
    return (scene ? *scene : m_scenes.persistentScene()).CreateRoot(std::move(name));
}

// The serial must be set before Reindex, which places the component by it. Serials only grow, so
// appending keeps m_components in creation order, and BuildIndex gets a sorted list from a plain
// scan.
void Engine::Register(Component& c) {
    c.m_serial = m_nextSerial++;
    c.m_hooks = c.FrameHooks();
    m_components.push_back(&c);
    Reindex(c);
}

// --- the index by type and the hook lists -------------------------------------------------------

std::vector<Component*>::iterator Engine::OrderedPlace(std::vector<Component*>& list, const Component& c) {
    // Needs a list sorted by serial. In 2, 5, 9 a component with serial 5 gets the second place,
    // and one with serial 7 gets the third, where it would be inserted.
    return std::lower_bound(list.begin(), list.end(), c.m_serial, [](const Component* a, uint64_t serial) { return a->m_serial < serial; });
}

void Engine::InsertOrdered(std::vector<Component*>& list, Component& c) { list.insert(OrderedPlace(list, c), &c); }

void Engine::EraseOrdered(std::vector<Component*>& list, const Component& c) {
    auto it = OrderedPlace(list, c);
    // The search gives a place even when c is absent, so the identity check keeps a neighbour from
    // being erased.
    if (it != list.end() && *it == &c) list.erase(it);
}

// The numbers outlive an engine, since TypeSlot keeps one per type for the whole process. A new
// engine may be asked for slot 7 first; BuildIndex then leaves slots 0 to 6 null until their types
// are asked for.
uint32_t Engine::NextTypeSlot() {
    static uint32_t next = 0;
    return next++;
}

// The returned list lives in its own allocation, so the reference survives later growth of
// m_typeIndex. Its contents still change whenever Reindex adds or removes a member.
const std::vector<Component*>& Engine::BuildIndex(uint32_t slot, bool (*matches)(const Component&)) const {
    if (slot >= m_typeIndex.size()) m_typeIndex.resize(slot + 1);
    auto index = std::make_unique<TypeIndex>();
    index->matches = matches;
    // The one scan, for a type asked for the first time; from here on Reindex keeps it.
    for (Component* c : m_components)
        if (c->m_indexed && matches(*c)) index->members.push_back(c);
    m_typeIndex[slot] = std::move(index);
    ++m_typeIndexVersion;  // every dynamic type's slot list may have grown
    return m_typeIndex[slot]->members;
}

// Looks in two caches, both checked against m_typeIndexVersion: the pointer in the component, then
// the entry of its dynamic type. The matchers run again only when the type's entry is out of date.
// A fresh entry has version 0 while the counter starts at 1, so it gets filled on first use.
const std::vector<uint32_t>& Engine::SlotsOf(Component& c) const {
    auto* cached = static_cast<const TypeSlots*>(c.m_typeSlots);
    if (cached && cached->version == m_typeIndexVersion) return cached->slots;
    TypeSlots& slots = m_typeSlots[std::type_index(typeid(c))];
    if (slots.version != m_typeIndexVersion) {
        slots.slots.clear();
        for (uint32_t i = 0; i < m_typeIndex.size(); ++i)
            if (m_typeIndex[i] && m_typeIndex[i]->matches(c)) slots.slots.push_back(i);
        slots.version = m_typeIndexVersion;
    }
    // Entries of an unordered_map keep their address when it rehashes, so the pointer can be kept.
    // An outdated entry is refilled in place.
    c.m_typeSlots = &slots;
    return slots.slots;
}

void Engine::Reindex(Component& c) {
    const bool visible = c.m_enabled && !c.m_destroyPending && c.m_object && c.m_object->m_activeInHierarchy;
    // m_indexed tells whether c is in the lists now, so a repeated call cannot insert it twice.
    if (visible == c.m_indexed) return;
    c.m_indexed = visible;
    // Before any type has been asked for there are no slots, and only the flag is kept; BuildIndex
    // reads it when it scans.
    for (uint32_t slot : SlotsOf(c)) {
        std::vector<Component*>& members = m_typeIndex[slot]->members;
        if (visible) InsertOrdered(members, c);
        else EraseOrdered(members, c);
    }
}

// Changes the flag and the lists but calls no hook; callers run OnActivate or OnDeactivate
// afterwards. The early return keeps a component from entering a hook list twice.
void Engine::SetComponentActive(Component& c, bool active) {
    if (c.m_active == active) return;
    c.m_active = active;
    const auto update = [&](HookList& list, uint8_t bit) {
        if (!(c.m_hooks & bit)) return;
        if (active) InsertOrdered(list.members, c);
        else EraseOrdered(list.members, c);
        ++list.version;
    };
    update(m_frameHooks, Component::kHookFrame);
    update(m_physicsHooks, Component::kHookPhysicsStep);
    update(m_lateHooks, Component::kHookLateFrame);
}

void Engine::RunHook(HookList& list, void (Component::*hook)()) {
    // In creation order, over what is active when the pass reaches it: a hook that switches a
    // later component on or off is seen in this very pass. Components made during the pass wait
    // for the next one. After a change the pass finds its place again by creation number.
    const uint64_t limit = m_nextSerial;
    uint64_t last = 0;
    uint64_t seen = list.version;
    size_t i = 0;
    for (;;) {
        if (list.version != seen) {
            seen = list.version;
            // With last = 5 in serials 2, 5, 9 the pass resumes at 9, and also when 5 has removed
            // itself. A component with serial 3 switched on meanwhile lies behind the pass and
            // waits for the next one.
            i = static_cast<size_t>(std::upper_bound(list.members.begin(), list.members.end(), last,
                                                     [](uint64_t s, const Component* c) { return s < c->m_serial; }) -
                                    list.members.begin());
        }
        if (i >= list.members.size()) break;
        Component* c = list.members[i++];
        if (c->m_serial >= limit) break;
        last = c->m_serial;
        // A component activated after this frame's RunFirstFrames is already listed but not
        // started, so it is passed over until OnFirstFrame has been called. One queued for
        // destruction stays listed until the sweep and is passed over too.
        if (c->m_started && !c->m_destroyPending) Guard(*c, [&] { (c->*hook)(); });
    }
}

void Engine::AddStepSystem(StepSystem& system) {
    // A system listed twice would simulate twice in each step.
    if (std::find(m_stepSystems.begin(), m_stepSystems.end(), &system) == m_stepSystems.end()) m_stepSystems.push_back(&system);
}

void Engine::RemoveStepSystem(StepSystem& system) { std::erase(m_stepSystems, &system); }

void Engine::Destroy(GameObject& object) {
    if (object.m_destroyPending) return;
    // Marks only the object. Its components keep their own flags, so they stay in look-ups and
    // hook lists until the sweep.
    object.m_destroyPending = true;
    m_destroyQueue.emplace_back(&object);
}

void Engine::Destroy(Component& component) {
    if (component.m_destroyPending) return;
    component.m_destroyPending = true;
    // Hides the component from look-ups at once, while OnDeactivate and OnDestroy wait for the
    // sweep.
    Reindex(component);
    m_componentDestroyQueue.emplace_back(&component);
}

// Scenes own only roots, so the whole tree around the object moves, even when a child is passed
// in.
void Engine::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->parent()) root = root->parent();
    Scene* from = root->scene();
    Scene& to = m_scenes.persistentScene();
    if (from == &to || from == nullptr) return;
    auto it = std::find_if(from->m_roots.begin(), from->m_roots.end(), [&](const auto& p) { return p.get() == root; });
    if (it == from->m_roots.end()) return;
    // Ownership moves first, so erasing the emptied slot does not free the tree.
    to.m_roots.push_back(std::move(*it));
    from->m_roots.erase(it);
    // Each object stores its own scene pointer, so the whole tree has to be walked.
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->m_scene = &to;
        for (const auto& c : o->m_children) stack.push_back(c.get());
    }
}

void Engine::FinishComponent(Component& c) {
    if (c.m_destroyed) return;
    if (c.m_active) {
        SetComponentActive(c, false);
        Guard(c, [&] { c.OnDeactivate(); });
        c.EndListening();
    }
    StopRoutines(c);
    if (c.m_created) Guard(c, [&] { c.OnDestroy(); });
    c.EndListeningForLife();
    c.m_destroyed = true;
    c.m_destroyPending = true;
    Reindex(c);
    c.InvalidateRefs();
    m_registryDirty = true;
}

void Engine::DestroyNow(GameObject& object) {
    object.m_destroyPending = true;
    if (object.m_activeInHierarchy) object.PropagateActive(false);
    // The tree is listed before any final hook of the loop below runs, so hooks that change it do
    // not disturb the walk.
    std::vector<GameObject*> order;
    object.VisitDescendants(true, [&](const GameObject& g) {
        order.push_back(const_cast<GameObject*>(&g));
        return true;
    });
    for (GameObject* o : order) {
        o->m_destroyPending = true;
        // Goes by index and reads the size anew each time, so a component added by one of these
        // hooks is finished too.
        for (size_t i = 0; i < o->m_components.size(); ++i) FinishComponent(*o->m_components[i]);
        o->InvalidateRefs();
    }
}

// Reads m_destroyed through each pointer, so in a sweep it must run after FinishComponent and
// before the memory is freed.
void Engine::CompactRegistry() {
    if (!m_registryDirty) return;
    m_registryDirty = false;
    std::erase_if(m_components, [](Component* c) { return c->m_destroyed; });
    std::erase_if(m_firstFrameQueue, [](Component* c) { return c->m_destroyed; });
}

void Engine::SweepDestroyed() {
    // Hooks run during the sweep may queue more destruction; loop until quiet. The queues hold
    // Refs: a scene unload may already have taken a queued object away.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        // Both queues are emptied before any hook runs, so new requests go into fresh queues and
        // do not disturb these loops.
        std::vector<Component*> comps;
        for (const Ref<Component>& r : std::exchange(m_componentDestroyQueue, {}))
            if (Component* c = r.Get()) comps.push_back(c);
        std::vector<GameObject*> objects;
        for (const Ref<GameObject>& r : std::exchange(m_destroyQueue, {}))
            if (GameObject* o = r.Get()) objects.push_back(o);

        for (Component* c : comps) FinishComponent(*c);
        for (GameObject* o : objects) DestroyNow(*o);
        CompactRegistry();

        // Decide everything that goes before freeing anything: a child goes with its parent.
        std::vector<Component*> looseComponents;
        for (Component* c : comps)
            if (!c->m_object->m_destroyPending) looseComponents.push_back(c);
        // If a parent and its child are both queued, only the parent is listed, and freeing it
        // frees the child. A parent marked by a hook during this round counts as well: it goes in
        // the next round and takes the child along.
        std::vector<GameObject*> tops;
        for (GameObject* o : objects)
            if (!o->m_parent || !o->m_parent->m_destroyPending) tops.push_back(o);

        for (Component* c : looseComponents) {
            auto& list = c->m_object->m_components;
            std::erase_if(list, [&](const auto& p) { return p.get() == c; });
        }
        for (GameObject* o : tops) {
            // These lists own their objects, so erasing the entry frees the whole subtree.
            auto& siblings = o->m_parent ? o->m_parent->m_children : o->m_scene->m_roots;
            std::erase_if(siblings, [&](const auto& p) { return p.get() == o; });
        }
    }
}

// --- routines -----------------------------------------------------------------------------------

void Engine::StartRoutine(Component& owner, Routine routine) {
    if (!routine) return;
    if (!owner.isActiveAndEnabled()) {
        Log::Warning("Routine not started: " + owner.TraceName() + " (" + owner.TypeName() + ") is inactive");
        return;
    }
    m_routines.push_back({routine.Release(), &owner, m_frame});
    // Runs the first stretch before StartRoutine returns. The current frame is then noted as
    // waitFrame, so RunRoutines continues the routine in a later frame at the earliest.
    ResumeRoutine(m_routines.size() - 1);
}

void Engine::ResumeRoutine(size_t index) {
    Routine::Handle h = m_routines[index].handle;
    Component* owner = m_routines[index].owner;
    // A coroutine must not be destroyed while it executes. If it switches off its own owner,
    // StopRoutines sees this flag and only marks the entry; the destruction happens below.
    m_routines[index].running = true;
    h.promise().waitKind = WaitKind::None;
    h.resume();
    // The vector may have grown while the routine ran; index stays valid, references do not.
    RoutineEntry& entry = m_routines[index];
    entry.running = false;
    entry.waitFrame = m_frame;
    if (h.promise().error) {
        std::exception_ptr error = std::exchange(h.promise().error, nullptr);
        // The exception was kept in the promise; it is thrown again only so that Guard logs it
        // with the owner's name.
        Guard(*owner, [&] { std::rethrow_exception(error); });
    }
    // The handle is cleared so that nothing destroys it twice. The entry itself stays, because
    // erasing it would shift the indices used by a pass in progress.
    if (h.done() || entry.stopped) {
        h.destroy();
        entry.handle = {};
        entry.stopped = true;
    }
}

void Engine::StopRoutines(const GameObject& object) {
    for (RoutineEntry& r : m_routines) {
        if (r.stopped || r.owner->m_object != &object) continue;
        r.stopped = true;
        if (!r.running) {
            r.handle.destroy();
            r.handle = {};
        }
    }
}

void Engine::StopRoutines(const Component& owner) {
    for (RoutineEntry& r : m_routines) {
        if (r.stopped || r.owner != &owner) continue;
        r.stopped = true;
        if (!r.running) {
            r.handle.destroy();
            r.handle = {};
        }
    }
}

size_t Engine::PendingRoutineCount() const {
    return static_cast<size_t>(std::count_if(m_routines.begin(), m_routines.end(), [](const RoutineEntry& r) { return !r.stopped; }));
}

void Engine::RunRoutines() {
    // Routines started during the pass lie beyond this count; their first stretch has already run.
    const size_t count = m_routines.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& r = m_routines[i];
        if (r.stopped || r.waitFrame >= m_frame) continue;
        auto& p = r.handle.promise();
        bool ready = false;
        switch (p.waitKind) {
            // With a deadline of 0.15 and a clock at 0.1499999 the sum is 0.1500009, so the
            // routine runs now and not a frame later.
            case WaitKind::Seconds: ready = m_time + kTimeEpsilon >= p.deadline; break;
            case WaitKind::Frame: ready = true; break;
            case WaitKind::Until: {
                Component* owner = r.owner;
                // Without a predicate the wait ends at once. If the predicate throws, ready stays
                // false and it is asked again in the next frame.
                Guard(*owner, [&] { ready = !p.predicate || p.predicate(); });
                break;
            }
            case WaitKind::None: ready = true; break;
        }
        // The predicate may have started routines and moved the vector, so the entry is looked up
        // again by index.
        if (ready && !m_routines[i].stopped) ResumeRoutine(i);
    }
    std::erase_if(m_routines, [](const RoutineEntry& r) { return r.stopped && !r.running; });
}

// --- the loop -----------------------------------------------------------------------------------

void Engine::RunFirstFrames() {
    std::vector<Component*> queue;
    // Components queued by a first-frame hook go into the emptied member queue and get their turn
    // in the next frame.
    queue.swap(m_firstFrameQueue);
    for (Component* c : queue) {
        if (c->m_destroyed || c->m_started) continue;
        if (!c->isActiveAndEnabled() || c->m_destroyPending) {
            continue;  // queued again when it next becomes active
        }
        // Set before the call, so a hook that throws is not repeated.
        c->m_started = true;
        Guard(*c, [&] { c->OnFirstFrame(); });
    }
}

void Engine::Frame(double dt) {
    dt = std::clamp(dt, 0.0, m_config.maxFrameTime);
    ++m_frame;
    m_deltaTime = dt;
    m_time += dt;
    Trace::SetClock(m_frame, m_time);

    Input::Poll(m_frame);
    m_scenes.Process(m_frame);
    CompactRegistry();
    RunFirstFrames();

    m_physicsAccumulator += dt;
    while (m_physicsAccumulator + kTimeEpsilon >= m_config.physicsStep) {
        m_physicsAccumulator -= m_config.physicsStep;
        m_inPhysicsStep = true;
        RunHook(m_physicsHooks, &Component::OnPhysicsStep);
        // Systems may come and go while one runs (a trigger handler unloads a scene): each pass walks
        // a copy of the list (kept, so that the step allocates nothing) and skips those gone
        // meanwhile, so none is missed or reached after it went.
        const auto registered = [this](StepSystem* s) {
            return std::find(m_stepSystems.begin(), m_stepSystems.end(), s) != m_stepSystems.end();
        };
        m_stepPass.assign(m_stepSystems.begin(), m_stepSystems.end());
        for (StepSystem* s : m_stepPass)
            if (registered(s)) s->Simulate(m_config.physicsStep);
        m_stepPass.assign(m_stepSystems.begin(), m_stepSystems.end());
        for (StepSystem* s : m_stepPass)
            if (registered(s)) s->DispatchTriggers();
        m_inPhysicsStep = false;
    }
    if (m_physicsAccumulator < 0) m_physicsAccumulator = 0;

    RunHook(m_frameHooks, &Component::OnFrame);
    RunRoutines();
    RunHook(m_lateHooks, &Component::OnLateFrame);
    SweepDestroyed();
    if (m_store) m_store->FlushIfDirty();
}

void Engine::RunFrames(int count, double dt) {
    // A quit request lets the current frame finish and stops before the next.
    for (int i = 0; i < count && !m_quitRequested; ++i) Frame(dt);
}

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}
