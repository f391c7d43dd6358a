#pragma once
#include "platform/sdl/sdl_only.h"
// The window's input devices as the game's input source: the left mouse button and the first
// touch are the primary pointer, and keys pressed are reported by their lower-case SDL names
// ("w", "space", "escape"). Events are collected as SDL delivers them and handed to the game in
// order at the next poll; a click that goes down and up between two frames is held for that frame
// and released in the next, so it still counts as a tap and release.
//
// Pixels follow the game's screen: drawable pixels, origin at the bottom left.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input.h"

union SDL_Event;

class SdlInput final : public InputSource {
public:
    // Takes one event; `window` is the window's size in points, `drawable` in pixels. Returns
    // whether it was an input event.
    bool Handle(const SDL_Event& event, glm::ivec2 window, glm::ivec2 drawable);

    // Focus went away: a held pointer is released, as the game will not see the release.
    void ReleaseAll();
    // A key pressed by other means than the keyboard (the page's sound button presses M), handed
    // to the game in order with the rest.
    void QueueKey(std::string name);

    void Poll(int64_t frame, const InputState& previous, InputState& next) override;

    // The key name the game sees for an SDL key code ("" for keys without a name).
    static std::string KeyName(int32_t keycode);

private:
    enum class Kind { Press, Move, Release, Key };
    struct Action {
        Kind kind;
        glm::vec2 position{0.0f};
        std::string key;
    };
    void Press(glm::vec2 p);
    void Release(glm::vec2 p);

    std::vector<Action> m_pending;
    bool m_held = false;  // as the pending actions leave it
    int64_t m_finger = -1;  // the touch that is the pointer, while it is down
    bool m_mouseDown = false;
};
