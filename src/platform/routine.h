#pragma once
// Timed routines as C++20 coroutines.
//
//   Routine WaitAndChange(GameState s, float delay) { co_await Wait(delay); ... }
//   StartRoutine(WaitAndChange(GameState::Loading, 0.0f));
//
// Starting a routine runs it at once up to its first wait. Waits resume in the routine phase of a
// later frame: Wait(seconds) on the first frame whose game time has reached the deadline (a wait of
// 0 lasts until the next frame), NextFrame() on the next frame, WaitUntil(pred) on the first frame
// whose test holds (tested once per frame, from the next frame on).
#include <exception>
#include <functional>
#include <utility>

#include "platform/compat.h"

class Component;

enum class WaitKind { None, Seconds, Frame, Until };

class Routine {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double deadline = 0.0;
        std::function<bool()> predicate;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(compat::coroutine_handle<promise_type>::from_promise(*this)); }
        compat::suspend_always initial_suspend() noexcept { return {}; }
        compat::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = compat::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(m_handle); }
    Handle Release() { return std::exchange(m_handle, {}); }

private:
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

// Game time as the routines see it; set by the engine.
double RoutineClockNow();

struct Wait {
    explicit Wait(double seconds) : seconds(seconds) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().waitKind = WaitKind::Seconds;
        h.promise().deadline = RoutineClockNow() + seconds;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().waitKind = WaitKind::Frame; }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    explicit WaitUntil(std::function<bool()> pred) : predicate(std::move(pred)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().waitKind = WaitKind::Until;
        h.promise().predicate = std::move(predicate);
    }
    void await_resume() const noexcept {}
};
