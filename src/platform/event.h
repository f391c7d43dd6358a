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
#include <vector>

#include "platform/trace.h"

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

    // Subscribes (on) or unsubscribes, so that one list in a class's Listen(bool on), called with true
    // from OnActivate and false from OnDeactivate, serves both and cannot drift apart.
    template <auto Handler, class C>
    void Listen(C* object, bool on) {
        if (on) Subscribe<Handler>(object);
        else Unsubscribe<Handler>(object);
    }

    // Free-function handlers with an explicit identity object.
    void Subscribe(void* object, Thunk fn) { Add({object, fn}); }
    void Unsubscribe(void* object, Thunk fn) { Remove({object, fn}); }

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
