/*
 * Writes random taps, holds, drags, button presses and key hits into the next input state, in
 * turns shared with a player source. Poll settles whose turn it is, then passes the frame to the
 * player or moves the current gesture on by one frame. StartGesture hits a key, or puts the
 * pointer down and sets the frames left, which later polls count down to the release. One
 * generator serves every draw, so a changed order of draws changes what a seed plays.
 */
#include "support/monkey_input.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/ui/widget_list.h"

MonkeyInput::MonkeyInput(uint32_t seed, std::shared_ptr<InputSource> player) : m_rng(seed), m_player(std::move(player)) {}

glm::vec2 MonkeyInput::RandomPoint() {
    return {std::uniform_real_distribution<float>(0.0f, static_cast<float>(Screen::width()))(m_rng),
            std::uniform_real_distribution<float>(0.0f, static_cast<float>(Screen::height()))(m_rng)};
}

void MonkeyInput::Poll(int64_t frame, const InputState& previous, InputState& next) {
    // While the pointer is held the count stays at or below zero, so the change of turn is tried
    // again on the next poll.
    if (m_turnLeft-- <= 0) {
        // Turns change only with the pointer up, so that neither takes over the other's press.
        if (!previous.pointerHeld || previous.pointerUp) {
            m_monkeyTurn = !m_monkeyTurn;
            m_turnLeft = m_monkeyTurn ? Between(30, 300) : Between(120, 900);
            m_gesture = Gesture::None;
        }
    }
    if (!m_monkeyTurn) {
        if (m_player) m_player->Poll(frame, previous, next);
        return;
    }
    ++m_monkeyFrames;
    if (m_gesture == Gesture::None) {
        if (Between(0, 3) == 0) StartGesture(previous, next);  // a pause between gestures now and then
        return;
    }
    if (--m_gestureLeft <= 0) {
        ApplyRelease(next);
        m_gesture = Gesture::None;
        return;
    }
    if (m_gesture == Gesture::Drag) {
        m_at += m_step;
        next.pointerPosition = m_at;
    } else if (m_gesture == Gesture::Hold && Between(0, 9) == 0) {
        next.pointerPosition = m_at + glm::vec2(static_cast<float>(Between(-8, 8)), static_cast<float>(Between(-8, 8)));
    }
}

void MonkeyInput::StartGesture(const InputState& previous, InputState& next) {
    (void)previous;
    static const char* const kKeys[] = {"w", "space", "escape", "a", "1"};
    switch (Between(0, 9)) {
        case 0:  // a key
            // A key leaves the gesture at None and is not counted in m_presses.
            next.keysDown.emplace_back(kKeys[Between(0, 4)]);
            return;
        case 1:
        case 2: {  // one of the buttons on show, pressed as a finger would
            std::vector<glm::vec2> buttons;
            for (const ShownWidget& w : ShownWidgets())
                if (w.button) buttons.push_back(w.rect.center());
            // With no button on show the press falls through to a random point below.
            if (buttons.empty()) break;
            m_at = buttons[static_cast<size_t>(Between(0, static_cast<int>(buttons.size()) - 1))];
            m_gesture = Gesture::Tap;
            m_gestureLeft = Between(1, 4);
            ApplyPress(next, m_at);
            ++m_presses;
            return;
        }
        default: break;
    }
    m_at = RandomPoint();
    ApplyPress(next, m_at);
    ++m_presses;
    switch (Between(0, 3)) {
        case 0:  // a tap, now and then released in the frame it went down
            m_gesture = Gesture::Tap;
            m_gestureLeft = Between(0, 3);
            if (m_gestureLeft == 0) {
                ApplyRelease(next);
                m_gesture = Gesture::None;
            }
            return;
        case 1:  // a hold
            m_gesture = Gesture::Hold;
            m_gestureLeft = Between(10, 120);
            return;
        default: {  // a drag, slow, or a swipe, fast
            m_gesture = Gesture::Drag;
            m_gestureLeft = Between(3, 60);
            // The last poll releases instead of moving: with 3 frames left there are two moves,
            // two thirds of the way to the target, then the lift.
            m_step = (RandomPoint() - m_at) / static_cast<float>(m_gestureLeft);
            return;
        }
    }
}
