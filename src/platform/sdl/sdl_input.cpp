/*
 * Turns SDL mouse, touch and key events into a queue of actions in drawable pixels, which the game
 * takes at its next poll. Handle decides which events count and converts their positions; Press
 * and Release use m_held so that presses and releases alternate in the queue. The mouse button and
 * one finger share a single pointer, and whichever goes down first keeps the other out until it
 * lifts. Poll works through the queue in order but may leave its tail for the next call.
 */
#include "platform/sdl/sdl_input.h"

#include <algorithm>
#include <cctype>

#include <SDL.h>

namespace {

// Scales points to pixels and flips y. With a 400 x 800 window and an 800 x 1600 drawable, (100,
// 200) becomes (200, 1600 - 400) = (200, 1200). A window side of 0 takes the factor 1 instead of
// dividing by zero.
glm::vec2 FromWindow(float x, float y, glm::ivec2 window, glm::ivec2 drawable) {
    const float sx = window.x > 0 ? static_cast<float>(drawable.x) / window.x : 1.0f;
    const float sy = window.y > 0 ? static_cast<float>(drawable.y) / window.y : 1.0f;
    return {x * sx, static_cast<float>(drawable.y) - y * sy};
}

// SDL gives touches as fractions of the window from its top left, so the size in points is not
// needed.
glm::vec2 FromTouch(float x, float y, glm::ivec2 drawable) { return {x * drawable.x, (1.0f - y) * drawable.y}; }

}  // namespace

std::string SdlInput::KeyName(int32_t keycode) {
    std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(keycode));
    // tolower is undefined for negative values, so the bytes go in as unsigned char.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

void SdlInput::Press(glm::vec2 p) {
    if (m_held) return;
    m_pending.push_back({Kind::Press, p, {}});
    m_held = true;
}

void SdlInput::Release(glm::vec2 p) {
    if (!m_held) return;
    // Poll applies a release without its position, so the lift point has to travel in a move ahead
    // of it.
    m_pending.push_back({Kind::Move, p, {}});
    m_pending.push_back({Kind::Release, p, {}});
    m_held = false;
}

void SdlInput::QueueKey(std::string name) {
    if (!name.empty()) m_pending.push_back({Kind::Key, {}, std::move(name)});
}

void SdlInput::ReleaseAll() {
    // With finger and button both forgotten, Handle drops their late up events.
    m_finger = -1;
    m_mouseDown = false;
    if (m_held) {
        m_pending.push_back({Kind::Release, {}, {}});
        m_held = false;
    }
}

bool SdlInput::Handle(const SDL_Event& e, glm::ivec2 window, glm::ivec2 drawable) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            if (m_finger >= 0) return true;  // a finger already is the pointer
            m_mouseDown = true;
            Press(FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y), window, drawable));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown) return true;
            m_mouseDown = false;
            Release(FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y), window, drawable));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || m_finger >= 0) return true;
            m_pending.push_back(
                {Kind::Move, FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), window, drawable), {}});
            return true;
        case SDL_FINGERDOWN:
            // Only the first finger is the pointer; later ones are ignored until it lifts.
            if (m_finger >= 0 || m_mouseDown) return true;
            m_finger = static_cast<int64_t>(e.tfinger.fingerId);
            Press(FromTouch(e.tfinger.x, e.tfinger.y, drawable));
            return true;
        case SDL_FINGERMOTION:
            if (static_cast<int64_t>(e.tfinger.fingerId) != m_finger) return true;
            m_pending.push_back({Kind::Move, FromTouch(e.tfinger.x, e.tfinger.y, drawable), {}});
            return true;
        case SDL_FINGERUP:
            if (static_cast<int64_t>(e.tfinger.fingerId) != m_finger) return true;
            m_finger = -1;
            Release(FromTouch(e.tfinger.x, e.tfinger.y, drawable));
            return true;
        case SDL_KEYDOWN:
            if (e.key.repeat) return true;  // held keys are pressed once
            if (std::string name = KeyName(e.key.keysym.sym); !name.empty()) m_pending.push_back({Kind::Key, {}, std::move(name)});
            return true;
        case SDL_KEYUP: return true;
        default: return false;
    }
}

void SdlInput::Poll(int64_t frame, const InputState& previous, InputState& next) {
    (void)frame;
    (void)previous;
    // A press and its release that arrive between the same two frames (a quick click or tap) are
    // split: the game sees the press held for one frame and the release in the next, as it does
    // for any longer press. Actions after such a release wait with it.
    bool pressed = false;
    size_t used = 0;
    for (; used < m_pending.size(); ++used) {
        const Action& a = m_pending[used];
        // Only a press taken in this call stops the loop. Two quick taps queue press, move,
        // release, press, move, release: the first poll takes two actions, the second takes
        // release, press, move, and the third the last release.
        if (a.kind == Kind::Release && pressed) break;
        switch (a.kind) {
            case Kind::Press:
                ApplyPress(next, a.position);
                pressed = true;
                break;
            case Kind::Move: next.pointerPosition = a.position; break;
            case Kind::Release: ApplyRelease(next); break;
            case Kind::Key: next.keysDown.push_back(a.key); break;
        }
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
}
