#pragma once
// A monkey at the controls: a seeded input source that taps, holds, drags, swipes, presses the
// buttons on show and hits keys at random, in bursts between which a player (the autoplay bot)
// plays on, so that random input meets every moment of a day: the closed box, packing, the
// popups, the win screen, the loads. Its input goes through the same path as the bot's.
#include <cstdint>
#include <memory>
#include <random>

#include <glm/vec2.hpp>

#include "platform/input.h"

class MonkeyInput final : public InputSource {
public:
    MonkeyInput(uint32_t seed, std::shared_ptr<InputSource> player);

    void Poll(int64_t frame, const InputState& previous, InputState& next) override;

    int64_t monkeyFrames() const { return m_monkeyFrames; }
    int64_t presses() const { return m_presses; }

private:
    enum class Gesture { None, Tap, Hold, Drag };

    void StartGesture(const InputState& previous, InputState& next);
    glm::vec2 RandomPoint();
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

    std::mt19937 m_rng;
    std::shared_ptr<InputSource> m_player;
    bool m_monkeyTurn = false;
    int m_turnLeft = 0;
    Gesture m_gesture = Gesture::None;
    int m_gestureLeft = 0;
    glm::vec2 m_at{0.0f}, m_step{0.0f};
    int64_t m_monkeyFrames = 0;
    int64_t m_presses = 0;
};
