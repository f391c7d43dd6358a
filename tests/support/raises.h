#pragma once
// Records the game time of every raise of a payload-free event while it lives.
#include <cstddef>
#include <vector>

#include "platform/engine.h"
#include "platform/event.h"

class Raises {
public:
    explicit Raises(Event<>& event) : m_listening(event.Listen<&Raises::On>(this)) {}
    Raises(const Raises&) = delete;
    Raises& operator=(const Raises&) = delete;

    const std::vector<double>& times() const { return m_times; }
    size_t count() const { return m_times.size(); }

private:
    void On() { m_times.push_back(Engine::Get().time()); }

    std::vector<double> m_times;
    Subscription m_listening;
};
