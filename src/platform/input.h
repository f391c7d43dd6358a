#pragma once
// What the game reads of the player's input this frame: the primary pointer (mouse button 0 or
// the first touch), its position, the "Mouse X" axis and the keys pressed. Sources fill it once per
// frame (the window's devices, or a script for tests and the autoplay bot).
//
// Screen coordinates are pixels with the origin at the bottom left, x to the right, y up.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

struct InputState {
    bool pointerDown = false;  // went down this frame
    bool pointerHeld = false;  // is down this frame (including the frame it went down)
    bool pointerUp = false;  // went up this frame
    glm::vec2 pointerPosition{0.0f};
    glm::vec2 pointerDelta{0.0f};  // movement since the previous frame, in pixels
    std::vector<std::string> keysDown;  // lower-case key names pressed this frame: "w", "space", "escape"
};

// The edges that a press or a release makes in a frame's state; every source applies them the same
// way. A press and a release in one frame still count as held in that frame.
void ApplyPress(InputState& next, glm::vec2 at);
void ApplyRelease(InputState& next);

class InputSource {
public:
    virtual ~InputSource() = default;
    // Fills `next` for frame `frame`; `previous` is last frame's state.
    virtual void Poll(int64_t frame, const InputState& previous, InputState& next) = 0;
};

class Input {
public:
    static bool GetMouseButtonDown(int button = 0) { return button == 0 && State().pointerDown; }
    static bool GetMouseButton(int button = 0) { return button == 0 && State().pointerHeld; }
    static bool GetMouseButtonUp(int button = 0) { return button == 0 && State().pointerUp; }
    static glm::vec2 mousePosition() { return State().pointerPosition; }
    // "Mouse X": the pointer's horizontal movement since the previous frame in points (pixels over
    // the pixel density), scaled by 0.1 as a desktop mouse axis is. Other axis names read 0.
    static float GetAxis(std::string_view name);
    static bool GetKeyDown(std::string_view key);

    static const InputState& State() { return Current(); }

    // Something drawn over the game (an interstitial advertisement) takes the presses that start
    // while it shows: such a press reaches neither the game nor a widget, not its down, its hold
    // nor its up, whatever the source (window, bot, script). The cover is asked at each press with
    // where it went down (it may act on it: a close button) and answers whether it took it. A
    // press held from before the cover came still ends normally.
    using Cover = std::function<bool(glm::vec2 at)>;
    static void SetCover(Cover cover) { CoverFn() = std::move(cover); }

    // The engine's poll hook calls this once per frame.
    static void Poll(int64_t frame);
    static void SetSource(std::shared_ptr<InputSource> source) { Source() = std::move(source); }
    static const std::shared_ptr<InputSource>& GetSource() { return Source(); }
    static void Reset() {
        Current() = {};
        Raw() = {};
        CoverTook() = false;
        Source().reset();
    }

private:
    // What the game sees.
    static InputState& Current() {
        static InputState s;
        return s;
    }
    // What the source made, before the cover took its part: the source's own previous state.
    static InputState& Raw() {
        static InputState s;
        return s;
    }
    static Cover& CoverFn() {
        static Cover c;
        return c;
    }
    static bool& CoverTook() {
        static bool took = false;
        return took;
    }
    static std::shared_ptr<InputSource>& Source() {
        static std::shared_ptr<InputSource> s;
        return s;
    }
};

// A script of pointer and key actions at given frames, for tests and for the autoplay bot (which
// appends actions as it goes). Press and release are edges; the pointer stays held in between.
class ScriptedInput final : public InputSource {
public:
    void Press(int64_t frame, glm::vec2 position) { At(frame).push_back({Kind::Press, position, {}}); }
    void Move(int64_t frame, glm::vec2 position) { At(frame).push_back({Kind::Move, position, {}}); }
    void Release(int64_t frame) { At(frame).push_back({Kind::Release, {}, {}}); }
    void Key(int64_t frame, std::string key) { At(frame).push_back({Kind::Key, {}, std::move(key)}); }
    // A tap: press at `frame`, release `holdFrames` later at the same place.
    void Tap(int64_t frame, glm::vec2 position, int64_t holdFrames = 1) {
        Press(frame, position);
        Release(frame + holdFrames);
    }
    bool Idle(int64_t afterFrame) const { return m_actions.upper_bound(afterFrame) == m_actions.end(); }

    void Poll(int64_t frame, const InputState& previous, InputState& next) override;

private:
    enum class Kind { Press, Move, Release, Key };
    struct Action {
        Kind kind;
        glm::vec2 position;
        std::string key;
    };
    std::vector<Action>& At(int64_t frame) { return m_actions[frame]; }
    std::map<int64_t, std::vector<Action>> m_actions;
};
