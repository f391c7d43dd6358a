#pragma once
#include "platform/sdl/sdl_only.h"
// The game's window: SDL2 with an OpenGL ES 3.0 context, portrait like a phone, resizable and
// aware of high pixel density. Runs under SDL's offscreen driver too (SDL_VIDEODRIVER=offscreen,
// Mesa's software GL), which is how tests and screenshots run without a display.
#include <stdexcept>
#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;

// The window or its GL context could not be made; the message carries SDL's reason.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowConfig {
    std::string title = "Tiffin";
    // Window size in points; 0 sizes it to fit the desktop in a phone's portrait proportions.
    glm::ivec2 size{0, 0};
    // The proportions a window sized to the desktop takes; 0 takes the reference phone's.
    glm::ivec2 proportions{0, 0};
    bool vsync = true;
    bool hidden = false;  // tests and benchmarks draw without showing anything
};

class SdlWindow {
public:
    // Opens SDL's video subsystem, the window and its context. Throws WindowError.
    explicit SdlWindow(const WindowConfig& config = {});
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* handle() const { return m_window; }
    uint32_t id() const;
    glm::ivec2 windowSize() const;  // points: what mouse coordinates are in
    glm::ivec2 drawableSize() const;  // pixels: what the renderer draws and the game reads
    bool offscreen() const { return m_offscreen; }

    // Keeps the game's Screen in step with the drawable: its size, and a density that makes the
    // window read like the reference phone scaled to it (so drags and banners keep their feel).
    void SyncScreen() const;
    void Swap() const;

    // The reference phone the window imitates: 1080 x 2340 pixels at 440 dpi.
    static constexpr glm::ivec2 kPhonePixels{1080, 2340};
    static constexpr float kPhoneDpi = 440.0f;
    // The density a drawable of this size gets.
    static float DpiFor(glm::ivec2 drawable);
    // A portrait window of the phone's proportions that fits a desktop of `usable` points.
    static glm::ivec2 FitToDesktop(glm::ivec2 usable, glm::ivec2 proportions = kPhonePixels);

private:
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_offscreen = false;
};
