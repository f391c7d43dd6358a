/*
 * Builds one frame of pointer and key state from the source and answers the game's queries from
 * it. Poll starts from the last raw state, lets the source apply its presses, moves and releases,
 * then derives the movement. The result is stored raw for the next poll, and separately, after the
 * cover has had its say, for the game.
 */
#include "platform/input.h"

#include <algorithm>

#include "platform/screen.h"

float Input::GetAxis(std::string_view name) {
    // Dividing by the density makes the axis independent of pixel size: 30 pixels at density 3 are
    // 10 points and read 1.0.
    if (name == "Mouse X") return State().pointerDelta.x / Screen::density() * 0.1f;
    if (name == "Mouse Y") return State().pointerDelta.y / Screen::density() * 0.1f;
    return 0.0f;
}

bool Input::GetKeyDown(std::string_view key) {
    const auto& keys = State().keysDown;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void ApplyPress(InputState& next, glm::vec2 at) {
    next.pointerPosition = at;
    if (!next.pointerHeld) next.pointerDown = true;
    next.pointerHeld = true;
}

void ApplyRelease(InputState& next) {
    if (next.pointerHeld || next.pointerDown) next.pointerUp = true;
    // A release in the frame of its press leaves the hold set; the next Poll drops it because
    // pointerUp was set.
    if (!next.pointerDown) next.pointerHeld = false;
}

void Input::Poll(int64_t frame) {
    const InputState previous = Raw();
    InputState next;
    next.pointerPosition = previous.pointerPosition;
    next.pointerHeld = previous.pointerHeld && !previous.pointerUp;
    if (const auto& source = Source()) source->Poll(frame, previous, next);
    next.pointerDelta = next.pointerPosition - previous.pointerPosition;
    Raw() = next;

    bool& took = CoverTook();
    if (next.pointerDown && CoverFn() && CoverFn()(next.pointerPosition)) took = true;
    if (took) {
        // The press is the cover's from its down to its up.
        if (next.pointerUp || !next.pointerHeld) took = false;
        next.pointerDown = next.pointerHeld = next.pointerUp = false;
    }
    Current() = std::move(next);
}

void ScriptedInput::Poll(int64_t frame, const InputState& previous, InputState& next) {
    (void)previous;
    auto it = m_actions.find(frame);
    if (it == m_actions.end()) return;
    for (const Action& a : it->second) {
        switch (a.kind) {
            case Kind::Press: ApplyPress(next, a.position); break;
            case Kind::Move: next.pointerPosition = a.position; break;
            case Kind::Release: ApplyRelease(next); break;
            case Kind::Key: next.keysDown.push_back(a.key); break;
        }
    }
    // Also drops actions of earlier frames that were not polled.
    m_actions.erase(m_actions.begin(), std::next(it));
}
