#pragma once
// A piece of behaviour attached to one object. Hooks are named after the moments of the game's
// lifecycle; the engine calls them, nothing else should (docs/ARCHITECTURE.md shows the frame).
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/event.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/trace.h"

class GameObject;
class Collider;
class FieldVisitor;
class OperationVisitor;
struct OperationArgument;
class Transform;

// A problem with what the scene data made of a component, found once the whole tree is built.
// The class a member function belongs to: MemberOwner<&LunchBox::Close> is LunchBox.
template <class M>
struct MemberOwnerOf;
template <class R, class C, class... A>
struct MemberOwnerOf<R (C::*)(A...)> {
    using type = C;
};
template <class R, class C, class... A>
struct MemberOwnerOf<R (C::*)(A...) const> {
    using type = C;
};
template <auto Member>
using MemberOwner = typename MemberOwnerOf<decltype(Member)>::type;

struct ContentProblem {
    std::string field;  // where, below the component's fields: "onClick/0/arguments/1"
    std::string what;
};

class Component : public Object, public TraceNameable {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *m_object; }
    Transform& transform() const;

    // Own switch of the component; an inactive object's components are never called either way.
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Timed routines run on this component and stop when its object is deactivated.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // Editor-set values, by name, for the scene builders.
    virtual void VisitFields(FieldVisitor&) {}
    // Operations that data may bind to (button clicks, clip events), by name.
    virtual void VisitOperations(OperationVisitor&) {}
    bool HasOperation(const std::string& name);
    // Checks made once the scene (or prefab) is built and its references set, before anything
    // wakes: what only the whole tree can tell. Each problem is an asset error.
    virtual void CheckContent(std::vector<ContentProblem>&) const {}
    // Runs the named operation with `args`; false (and nothing runs) when the component has none
    // of that name or the arguments do not fit its parameters.
    bool InvokeOperation(const std::string& name);
    bool InvokeOperation(const std::string& name, const std::vector<OperationArgument>& args);
    // The type name used by scene files and singletons.
    virtual const char* TypeName() const = 0;

    std::string TraceName() const override;

    // The per-frame hooks a class overrides (FrameHook bits), so the engine calls each hook only
    // on the components that have it. Declared by TIFFIN_COMPONENT; a class without it gets all.
    enum FrameHook : uint8_t { kHookFrame = 1, kHookPhysicsStep = 2, kHookLateFrame = 4, kAllFrameHooks = 7 };
    virtual uint8_t FrameHooks() const { return kAllFrameHooks; }

protected:
    // The hooks, in the order they come. An inactive component (its object inactive in hierarchy,
    // or itself disabled) gets no frame, physics or trigger calls. An exception escaping a hook is
    // logged; the game goes on.
    //
    // Once, when it is first active: set up its own state; other components may not be created yet.
    virtual void OnCreate() {}
    // Every time it becomes active: listen to events, start routines. Both end when it stops
    // being active.
    virtual void OnActivate() {}
    // Once, at the start of its first frame: everything active is created, so find and read others.
    virtual void OnFirstFrame() {}
    // Every frame, before the routines: the game's per-frame work; it may create, activate and
    // destroy objects (destruction waits for the end of the frame) and raise events.
    virtual void OnFrame() {}
    // Every fixed physics step (zero or more per frame, before OnFrame), before the simulation:
    // move kinematic bodies, push dynamic ones. Nothing here may wait on frame time.
    virtual void OnPhysicsStep() {}
    // Every frame, after OnFrame and the routines: follow what they moved (cameras, markers, labels).
    virtual void OnLateFrame() {}
    // Every time it stops being active, and before it is destroyed. Its subscriptions end and its
    // routines stop right after.
    virtual void OnDeactivate() {}
    // Once, at the end of the frame it (or its object) was destroyed in, after OnDeactivate: let go
    // of what OnCreate took. It must start nothing.
    virtual void OnDestroy() {}
    // After each simulation step, for a trigger volume on this object (or below its rigid body) and
    // the collider on the other side: Enter on the first step they overlap, Stay on every step after,
    // Exit when they part or the other side is switched off or destroyed.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

    // Subscribes `Handler`, a member function of this component, to `event` until the component
    // stops being active (right after its OnDeactivate): `Listen<&LunchBox::Close>(LevelFoodSettingEvents::s_FoodSetsEmpty_event)`.
    // Called from OnActivate, or from a later hook or handler that starts listening on the way.
    template <auto Handler, class E>
    void Listen(E& event) {
        using Owner = MemberOwner<Handler>;
        m_listening.push_back(event.template Listen<Handler>(static_cast<Owner*>(this)));
    }
    // The same until the component is destroyed (right after its OnDestroy), through every
    // deactivation: for a listener that must hear while it is inactive. Call it from a hook that
    // runs once (OnCreate, OnFirstFrame).
    template <auto Handler, class E>
    void ListenUntilDestroyed(E& event) {
        using Owner = MemberOwner<Handler>;
        m_listeningForLife.push_back(event.template Listen<Handler>(static_cast<Owner*>(this)));
    }
    // Ends that subscription early (a handler that wants only the first raise); nothing when none.
    template <auto Handler, class... Args>
    void StopListening(Event<Args...>& event) {
        using Owner = MemberOwner<Handler>;
        const auto detach = Event<Args...>::template DetachOf<Handler, Owner>();
        for (Subscription& s : m_listening)
            if (s.Is(&event, static_cast<Owner*>(this), detach)) s.Reset();
        std::erase_if(m_listening, [](const Subscription& s) { return !s.Active(); });
    }

private:
    friend class GameObject;
    friend class Engine;
    friend class PhysicsScene;

    // After OnDeactivate: every subscription of Listen ends; after OnDestroy, the rest.
    void EndListening() { m_listening.clear(); }
    void EndListeningForLife() { m_listeningForLife.clear(); }

    std::vector<Subscription> m_listening;
    std::vector<Subscription> m_listeningForLife;
    GameObject* m_object = nullptr;
    bool m_enabled = true;
    bool m_created = false;
    bool m_started = false;
    bool m_destroyed = false;  // OnDestroy has run; the engine frees it at the next sweep
    bool m_destroyPending = false;
    bool m_active = false;  // OnActivate ran and OnDeactivate has not
    bool m_indexed = false;  // in the engine's by-type index: enabled, object active, not going
    uint8_t m_hooks = 0;  // FrameHooks(), read once when attached
    uint64_t m_serial = 0;  // creation order, for the engine's ordered lists
    const void* m_typeSlots = nullptr;  // the engine's cached index slots of this dynamic type
};

// A hook bit of Type when Type (or a base below Component) overrides that hook.
#define TIFFIN_HOOK_BIT(Type, Hook, Bit) (std::is_same_v<decltype(&Type::Hook), void (Component::*)()> ? 0 : Component::Bit)

// Declares the type name of a component class: `TIFFIN_COMPONENT(LunchBox)`.
#define TIFFIN_COMPONENT(Type)                                                                                       \
public:                                                                                                              \
    static constexpr const char* kTypeName = #Type;                                                                  \
    const char* TypeName() const override { return kTypeName; }                                                      \
    uint8_t FrameHooks() const override {                                                                            \
        return TIFFIN_HOOK_BIT(Type, OnFrame, kHookFrame) | TIFFIN_HOOK_BIT(Type, OnPhysicsStep, kHookPhysicsStep) | \
               TIFFIN_HOOK_BIT(Type, OnLateFrame, kHookLateFrame);                                                   \
    }
