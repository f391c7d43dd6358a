#pragma once
// Static multicast events.
//
// Listeners are (object, handler) pairs held in an immutable list; subscribing or unsubscribing
// builds a new list and swaps it in with compare-and-exchange. A raise reads the list once and runs
// over exactly that list, so handlers that (un)subscribe during a raise change only later raises.
// Lists replaced while a raise is under way are retired and freed once no raise is running.
//
// Threads: raise, subscribe and unsubscribe on the game thread only (the one that runs
// Engine::Frame; every handler runs there too). The compare-and-exchange keeps a list whole while
// handlers change it in the middle of a raise; the count of running raises and the retired lists
// are the game thread's own, so another thread must hand its news to the game thread instead.
#include <atomic>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/trace.h"

// One listener's entry in one event's list, held by the listener: resetting or dropping the handle
// takes the entry out again, so that no subscription outlives the one who made it. Components
// listen through Component::Listen, which keeps the handles until the component stops being active.
class Subscription {
public:
    Subscription() = default;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& o) noexcept : m_event(o.m_event), m_object(o.m_object), m_detach(std::exchange(o.m_detach, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            m_event = o.m_event;
            m_object = o.m_object;
            m_detach = std::exchange(o.m_detach, nullptr);
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    // Unsubscribes now; a second call does nothing.
    void Reset() {
        if (Detach detach = std::exchange(m_detach, nullptr)) detach(m_event, m_object);
    }
    bool Active() const { return m_detach != nullptr; }

private:
    template <class...>
    friend class Event;
    friend class Component;
    using Detach = void (*)(void* event, void* object);
    Subscription(void* event, void* object, Detach detach) : m_event(event), m_object(object), m_detach(detach) {}
    // The same event, listener and handler.
    bool Is(const void* event, const void* object, Detach detach) const {
        return m_detach == detach && m_event == event && m_object == object;
    }

    void* m_event = nullptr;
    void* m_object = nullptr;
    Detach m_detach = nullptr;
};

template <class... Args>
class Event {
public:
    using Thunk = void (*)(void* object, Args... args);

    explicit constexpr Event(const char* name) : m_name(name) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        delete m_list.load(std::memory_order_relaxed);
        for (const List* l : m_retired) delete l;
    }

    std::string_view Name() const { return m_name; }

    // Member-function handlers: `Event.Subscribe<&Listener::Handler>(this)`.
    template <auto Handler, class C>
    void Subscribe(C* object) {
        Add({object, &MemberThunk<Handler, C>});
    }
    template <auto Handler, class C>
    void Unsubscribe(C* object) {
        Remove({object, &MemberThunk<Handler, C>});
    }

    // Subscribes and hands back the handle that unsubscribes.
    template <auto Handler, class C>
    requires std::is_member_function_pointer_v<decltype(Handler)>
    [[nodiscard]] Subscription Listen(C* object) {
        Subscribe<Handler>(object);
        return Subscription(this, object, &DetachMember<Handler, C>);
    }

    // Free-function handlers with an explicit identity object.
    void Subscribe(void* object, Thunk fn) { Add({object, fn}); }
    void Unsubscribe(void* object, Thunk fn) { Remove({object, fn}); }

    // The handle of a free-function subscription. The handler of one is `Handler`, a function
    // `void(void* object, Args...)`.
    template <Thunk Handler>
    [[nodiscard]] Subscription Listen(void* object) {
        Subscribe(object, Handler);
        return Subscription(this, object, &DetachFree<Handler>);
    }

    // The detach function of Listen<Handler> for class C: what identifies a handle (Component::StopListening).
    template <auto Handler, class C>
    static constexpr Subscription::Detach DetachOf() {
        return &DetachMember<Handler, C>;
    }

    void Raise(Args... args) {
        if (Trace::Enabled()) Trace::EventLine(m_name, TraceArgs(args...));
        const List* list = m_list.load(std::memory_order_acquire);
        if (list == nullptr) return;
        RaiseGuard guard(*this);
        for (const Listener& l : *list) l.fn(l.object, args...);
    }

    size_t ListenerCount() const {
        const List* list = m_list.load(std::memory_order_acquire);
        return list ? list->size() : 0;
    }

private:
    struct Listener {
        void* object;
        Thunk fn;
        bool operator==(const Listener&) const = default;
    };
    using List = std::vector<Listener>;

    template <auto Handler, class C>
    static void MemberThunk(void* object, Args... args) {
        (static_cast<C*>(object)->*Handler)(args...);
    }
    template <auto Handler, class C>
    static void DetachMember(void* event, void* object) {
        static_cast<Event*>(event)->Unsubscribe<Handler>(static_cast<C*>(object));
    }
    template <Thunk Handler>
    static void DetachFree(void* event, void* object) {
        static_cast<Event*>(event)->Unsubscribe(object, Handler);
    }

    struct RaiseGuard {
        explicit RaiseGuard(Event& e) : event(e) { ++event.m_raising; }
        ~RaiseGuard() {
            if (--event.m_raising == 0 && !event.m_retired.empty()) {
                for (const List* l : event.m_retired) delete l;
                event.m_retired.clear();
            }
        }
        Event& event;
    };

    void Add(Listener l) {
        const List* old = m_list.load(std::memory_order_acquire);
        for (;;) {
            List* next = old ? new List(*old) : new List();
            next->push_back(l);
            if (m_list.compare_exchange_weak(old, next, std::memory_order_acq_rel)) break;
            delete next;
        }
        Retire(old);
    }

    void Remove(Listener l) {
        const List* old = m_list.load(std::memory_order_acquire);
        for (;;) {
            if (old == nullptr) return;
            // The last matching pair goes; a pair not in the list changes nothing.
            auto it = old->end();
            while (it != old->begin() && !(*(it - 1) == l)) --it;
            if (it == old->begin()) return;
            List* next = nullptr;
            if (old->size() > 1) {
                next = new List(*old);
                next->erase(next->begin() + (it - 1 - old->begin()));
            }
            if (m_list.compare_exchange_weak(old, next, std::memory_order_acq_rel)) break;
            delete next;
        }
        Retire(old);
    }

    void Retire(const List* old) {
        if (old == nullptr) return;
        if (m_raising == 0) delete old;
        else m_retired.push_back(old);
    }

    const char* m_name;
    std::atomic<const List*> m_list{nullptr};
    int m_raising = 0;
    std::vector<const List*> m_retired;
};
