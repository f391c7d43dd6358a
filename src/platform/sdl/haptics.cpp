/*
 * Opens the first haptic device that can rumble and keeps it until destruction. Each accepted buzz
 * has its length clamped and is counted as asked, then is played and counted again if the device
 * took it. In a browser build no device is opened, and navigator.vibrate is looked up at every
 * call.
 */
#include "platform/sdl/haptics.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#if defined(__EMSCRIPTEN__)
// (The scripts below compare with == only: clang-format reads them as C++ and splits === and !==.)
#include <emscripten.h>
#endif

Haptics::Haptics() {
#if !defined(__EMSCRIPTEN__)
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    for (int i = 0; i < SDL_NumHaptics() && !m_haptic; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) m_haptic = h;
        else if (h) SDL_HapticClose(h);
    }
#endif
}

Haptics::~Haptics() {
#if !defined(__EMSCRIPTEN__)
    if (m_haptic) SDL_HapticClose(static_cast<SDL_Haptic*>(m_haptic));
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
#endif
}

bool Haptics::available() const {
#if defined(__EMSCRIPTEN__)
    return EM_ASM_INT({ return (typeof navigator == 'object' && navigator.vibrate) ? 1 : 0; }) != 0;
#else
    return m_haptic != nullptr;
#endif
}

void Haptics::Buzz(float strength, float seconds) {
    if (!std::isfinite(strength) || !std::isfinite(seconds) || strength <= 0.0f || seconds <= 0.0f) return;
    // Whole milliseconds, then clamped: 0.004 s gives 4 and becomes 10, 2 s gives 2000 and becomes
    // 500.
    const int ms = std::clamp(static_cast<int>(seconds * 1000.0f), 10, 500);
    // Counted before the device check, so a machine without one still shows the request.
    ++m_asked;
#if defined(__EMSCRIPTEN__)
    EM_ASM(
        {
            if (typeof navigator == 'object' && navigator.vibrate) navigator.vibrate($0);
        },
        ms);
    ++m_buzzes;
#else
    if (!m_haptic) return;
    if (SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(m_haptic), std::clamp(strength, 0.0f, 1.0f), static_cast<Uint32>(ms)) == 0)
        ++m_buzzes;
#endif
}
